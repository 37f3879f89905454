#pragma once

#include "core/net/SecretStore.h"
#include "platform/SecretReadAhead.h"

#include <QString>

#include <memory>

namespace vesk::platform {

// The desktop's secret service (Secret Service API or KWallet) through QtKeychain. One
// generic-password item per key under the service "app.vesk.Vesk". QtKeychain's plain-file
// fallback stays off: when the service fails, the operation reports failure and the token
// vault keeps the session in memory. A store made with the keys read ahead as the process
// started (SecretReadAhead) answers each key's first read from them where they could be read.
class KeychainSecretStore : public SecretStore
{
public:
    static constexpr const char *kService = "app.vesk.Vesk";

    explicit KeychainSecretStore(QString service = QString::fromLatin1(kService));
    KeychainSecretStore(QString service, std::shared_ptr<SecretReadAhead> readAhead);

    // How long a first read waits for the keys read ahead before it asks QtKeychain itself.
    static constexpr std::chrono::milliseconds kReadAheadPatience{3000};

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    // The last failure's QtKeychain error code and text (for diagnostics; never holds a secret).
    int lastError() const { return m_lastError; }
    QString lastErrorText() const { return m_lastErrorText; }

private:
    QString m_service;
    std::shared_ptr<SecretReadAhead> m_readAhead;
    int m_lastError = 0;
    QString m_lastErrorText;
};

} // namespace vesk::platform
