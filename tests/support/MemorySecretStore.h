#pragma once

#include "core/net/SecretStore.h"

#include <QHash>

// A secret store that keeps its items for the life of the object: the store of every test
// client that does not look at the secret store itself.
namespace vesk::test {

class MemorySecretStore : public SecretStore
{
public:
    QCoro::Task<ReadResult> read(QString key) override
    {
        // Built as a named local: g++ 12 mishandles a temporary holding a QString in co_return.
        ReadResult result;
        if (const auto it = m_items.constFind(key); it != m_items.constEnd())
            result = {Status::Ok, *it};
        co_return result;
    }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        m_items.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> remove(QString key) override
    {
        m_items.remove(key);
        co_return true;
    }

    const QHash<QString, QString> &items() const { return m_items; }

private:
    QHash<QString, QString> m_items;
};

} // namespace vesk::test
