#pragma once

#include "core/json/Json.h"
#include "core/net/SecretStore.h"

#include <QCoroTask>
#include <QObject>

#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

namespace vesk {

// The refresh call's bare answer.
struct TokenPair
{
    QString token;
    QString refreshToken;
    static constexpr bool exactKeys = true; // "refresh_token" is not accepted here

    static TokenPair fromJson(const json::Reader &r);
    QJsonObject toJson() const;
    bool operator==(const TokenPair &) const = default;
};

// The one keeper of the two session tokens ("auth_token" and "auth_refresh_token").
//
// Operations run one at a time, in the order they were asked for, so a read never interleaves
// with a write or a delete. What this run wrote is kept in memory too: when the secret store
// fails, the session goes on from memory, and sessionNotPersisted() is emitted once to say the
// session won't survive a restart. Nothing is ever written anywhere but the store.
//
// Quitting: writes and deletes are asynchronous. The application's quit path awaits flush()
// (a coroutine, no nested event loop) before it calls QCoreApplication::quit(), so the last
// save or sign-out reaches the store; pendingOperations() says whether there is anything to wait
// for.
class TokenVault : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kAccessKey = "auth_token";
    static constexpr const char *kRefreshKey = "auth_refresh_token";

    // The program's store is the desktop's secret service; tests hand in one of their own.
    explicit TokenVault(std::unique_ptr<SecretStore> store, QObject *parent = nullptr);
    ~TokenVault() override;

    // The stored token, or none (also when the store could not be read).
    QCoro::Task<std::optional<QString>> accessToken();
    QCoro::Task<std::optional<QString>> refreshToken();
    // Writes "auth_token", then "auth_refresh_token".
    QCoro::Task<> save(TokenPair pair);
    // Deletes "auth_token", then "auth_refresh_token".
    QCoro::Task<> clear();

    // Resumes once every operation asked for before it has finished.
    QCoro::Task<> flush();
    int pendingOperations() const { return m_pending; }
    // True once the store failed a write or a delete during this run.
    bool isMemoryOnly() const { return m_memoryOnly; }

    SecretStore &store() { return *m_store; }

Q_SIGNALS:
    // The store failed: this run's session lives in memory only. Emitted once per vault.
    void sessionNotPersisted();

private:
    struct Slot
    {
        bool known = false; // read from the store, or written by this run
        std::optional<QString> value;
    };
    class Turn;

    QCoro::Task<std::optional<QString>> read(QString key, Slot *slot);
    void noteStoreFailure();
    void release();

    std::unique_ptr<SecretStore> m_store;
    Slot m_access;
    Slot m_refresh;
    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
    int m_pending = 0;
    bool m_memoryOnly = false;
};

} // namespace vesk
