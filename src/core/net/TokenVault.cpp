#include "core/net/TokenVault.h"

#include <QMetaObject>

namespace vesk {

TokenPair TokenPair::fromJson(const json::Reader &r)
{
    return {r.required<QString>(QStringLiteral("token")), r.required<QString>(QStringLiteral("refreshToken"))};
}

QJsonObject TokenPair::toJson() const
{
    return json::Writer().put(QStringLiteral("token"), token).put(QStringLiteral("refreshToken"), refreshToken).object();
}

// One operation's turn at the vault: `co_await turn` resumes once every earlier operation has
// finished; the turn passes on when the object dies.
class TokenVault::Turn
{
public:
    explicit Turn(TokenVault *vault)
        : m_vault(vault)
    {
        ++m_vault->m_pending;
    }
    ~Turn()
    {
        if (m_held)
            m_vault->release();
        --m_vault->m_pending;
    }
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;

    // Trivially destructible, so it is safe as the operand of co_await.
    struct Awaiter
    {
        Turn *turn;
        bool await_ready() const
        {
            TokenVault *vault = turn->m_vault;
            if (vault->m_busy)
                return false;
            vault->m_busy = true;
            turn->m_held = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) const { turn->m_vault->m_waiting.push_back(handle); }
        void await_resume() const { turn->m_held = true; }
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    TokenVault *m_vault;
    bool m_held = false;
};

TokenVault::TokenVault(std::unique_ptr<SecretStore> store, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
{
    if (!m_store)
        qFatal("TokenVault needs a secret store");
}

TokenVault::~TokenVault() = default;

void TokenVault::release()
{
    if (m_waiting.empty()) {
        m_busy = false;
        return;
    }
    // The vault stays busy: the turn passes straight to the next in line, on a later turn of
    // the event loop so that it never runs inside the finishing operation's stack.
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    QMetaObject::invokeMethod(this, [next] { next.resume(); }, Qt::QueuedConnection);
}

void TokenVault::noteStoreFailure()
{
    if (m_memoryOnly)
        return;
    m_memoryOnly = true;
    Q_EMIT sessionNotPersisted();
}

QCoro::Task<std::optional<QString>> TokenVault::read(QString key, Slot *slot)
{
    Turn turn(this);
    co_await turn.wait();
    // Copies: QCoro moves from a non-const lvalue given to co_return, which would empty the cache.
    if (slot->known) {
        std::optional<QString> cached = slot->value;
        co_return cached;
    }
    const SecretStore::ReadResult result = co_await m_store->read(key);
    switch (result.status) {
    case SecretStore::Status::Ok:
        *slot = {true, result.value};
        break;
    case SecretStore::Status::NotFound:
        *slot = {true, std::nullopt};
        break;
    case SecretStore::Status::Failed:
        // Counts as no token; the next read asks the store again.
        break;
    }
    std::optional<QString> value = slot->value;
    co_return value;
}

QCoro::Task<std::optional<QString>> TokenVault::accessToken()
{
    return read(QString::fromLatin1(kAccessKey), &m_access);
}

QCoro::Task<std::optional<QString>> TokenVault::refreshToken()
{
    return read(QString::fromLatin1(kRefreshKey), &m_refresh);
}

QCoro::Task<> TokenVault::save(TokenPair pair)
{
    Turn turn(this);
    co_await turn.wait();
    m_access = {true, pair.token};
    m_refresh = {true, pair.refreshToken};
    const QString accessKey = QString::fromLatin1(kAccessKey);
    const QString refreshKey = QString::fromLatin1(kRefreshKey);
    const bool accessStored = co_await m_store->write(accessKey, pair.token);
    const bool refreshStored = co_await m_store->write(refreshKey, pair.refreshToken);
    if (!accessStored || !refreshStored)
        noteStoreFailure();
}

QCoro::Task<> TokenVault::clear()
{
    Turn turn(this);
    co_await turn.wait();
    m_access = {true, std::nullopt};
    m_refresh = {true, std::nullopt};
    const QString accessKey = QString::fromLatin1(kAccessKey);
    const QString refreshKey = QString::fromLatin1(kRefreshKey);
    const bool accessGone = co_await m_store->remove(accessKey);
    const bool refreshGone = co_await m_store->remove(refreshKey);
    if (!accessGone || !refreshGone)
        noteStoreFailure();
}

QCoro::Task<> TokenVault::flush()
{
    Turn turn(this);
    co_await turn.wait();
}

} // namespace vesk
