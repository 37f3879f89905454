#pragma once

#include "core/net/SecretStore.h"
#include "core/time/Clock.h"

#include <QStringList>

#include <memory>

namespace vesk::test {

// A secret store whose items and failures a test controls. The state outlives the store, so a
// test can look at it after handing the store to a vault, or give it to a second vault.
struct SecretState
{
    QHash<QString, QString> items;
    bool failReads = false;
    bool failWrites = false;
    bool failDeletes = false;
    Millis delay{0};   // each operation takes this long (real time)
    QStringList log;   // "read auth_token", "write auth_token=a", "remove auth_token"
};

class FakeSecretStore : public SecretStore
{
public:
    explicit FakeSecretStore(std::shared_ptr<SecretState> state)
        : m_state(std::move(state))
    {
    }

    QCoro::Task<ReadResult> read(QString key) override
    {
        std::shared_ptr<SecretState> state = m_state;
        state->log << "read " + key;
        co_await pause(state);
        ReadResult result;
        if (state->failReads)
            result.status = Status::Failed;
        else if (state->items.contains(key))
            result = {Status::Ok, state->items.value(key)};
        co_return result;
    }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        std::shared_ptr<SecretState> state = m_state;
        state->log << "write " + key + "=" + value;
        co_await pause(state);
        if (state->failWrites)
            co_return false;
        state->items.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> remove(QString key) override
    {
        std::shared_ptr<SecretState> state = m_state;
        state->log << "remove " + key;
        co_await pause(state);
        if (state->failDeletes)
            co_return false;
        state->items.remove(key);
        co_return true;
    }

private:
    static QCoro::Task<> pause(std::shared_ptr<SecretState> state)
    {
        if (state->delay > Millis(0)) {
            SystemClock clock;
            co_await clock.sleep(state->delay);
        }
    }

    std::shared_ptr<SecretState> m_state;
};

} // namespace vesk::test
