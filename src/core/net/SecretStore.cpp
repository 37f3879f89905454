#include "core/net/SecretStore.h"

namespace vesk {

QCoro::Task<SecretStore::ReadResult> MemorySecretStore::read(QString key)
{
    // Built as a named local: g++ 12 mishandles a temporary holding a QString in co_return.
    ReadResult result;
    if (const auto it = m_items.constFind(key); it != m_items.constEnd())
        result = {Status::Ok, *it};
    co_return result;
}

QCoro::Task<bool> MemorySecretStore::write(QString key, QString value)
{
    m_items.insert(key, value);
    co_return true;
}

QCoro::Task<bool> MemorySecretStore::remove(QString key)
{
    m_items.remove(key);
    co_return true;
}

} // namespace vesk
