#pragma once

#include "core/json/Json.h"

#include <QCoroTask>
#include <QObject>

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

// Keeps the two session tokens. This form holds them in memory only; the secret-store form
// builds on the same interface.
class TokenVault : public QObject
{
    Q_OBJECT
public:
    explicit TokenVault(QObject *parent = nullptr);

    virtual QCoro::Task<std::optional<QString>> accessToken();
    virtual QCoro::Task<std::optional<QString>> refreshToken();
    virtual QCoro::Task<> save(TokenPair pair);
    virtual QCoro::Task<> clear();

protected:
    std::optional<QString> m_access;
    std::optional<QString> m_refresh;
};

} // namespace vesk
