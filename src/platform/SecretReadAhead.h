#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace vesk::platform {

// Secrets read from the desktop's Secret Service on a thread of its own from the first moment
// of the process, while the application object and the services are made, so that the first
// read of a key waits for no trip to the keyring on a busy GUI thread. It reads the items
// QtKeychain keeps for the service (the same attributes), through the libsecret QtKeychain
// loads itself, and never unlocks anything or asks the learner: a locked item, an error, or a
// desktop whose keychain QtKeychain takes from KWallet leaves the key to QtKeychain.
class SecretReadAhead
{
public:
    enum class Outcome {
        Found,   // the item, with its secret
        Absent,  // no item for the key, locked or not
        Unknown, // ask QtKeychain
    };
    struct Answer
    {
        Outcome outcome = Outcome::Unknown;
        QString value; // set when found
    };

    // Starts reading `keys` of `service`, in that order; null where QtKeychain would not read
    // them from the Secret Service. Safe before the application object exists.
    static std::shared_ptr<SecretReadAhead> start(QString service, QStringList keys);

    ~SecretReadAhead();
    SecretReadAhead(const SecretReadAhead &) = delete;
    SecretReadAhead &operator=(const SecretReadAhead &) = delete;

    // `key`'s answer once it is in (Unknown if it is not in within `patience`), handed out
    // once: a later read of the key asks the keyring again.
    QCoro::Task<Answer> take(QString key, std::chrono::milliseconds patience);
    // What was read of `key` is stale: it was written or removed meanwhile.
    void forget(const QString &key);

    struct State;

private:
    explicit SecretReadAhead(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

} // namespace vesk::platform
