#include "core/net/TokenVault.h"

namespace vesk {

TokenPair TokenPair::fromJson(const json::Reader &r)
{
    return {r.required<QString>(QStringLiteral("token")), r.required<QString>(QStringLiteral("refreshToken"))};
}

QJsonObject TokenPair::toJson() const
{
    return json::Writer().put(QStringLiteral("token"), token).put(QStringLiteral("refreshToken"), refreshToken).object();
}

TokenVault::TokenVault(QObject *parent)
    : QObject(parent)
{
}

// g++ 12 moves a member named in co_return out of the object: return copies.
QCoro::Task<std::optional<QString>> TokenVault::accessToken()
{
    std::optional<QString> copy = m_access;
    co_return copy;
}

QCoro::Task<std::optional<QString>> TokenVault::refreshToken()
{
    std::optional<QString> copy = m_refresh;
    co_return copy;
}

QCoro::Task<> TokenVault::save(TokenPair pair)
{
    m_access = std::move(pair.token);
    m_refresh = std::move(pair.refreshToken);
    co_return;
}

QCoro::Task<> TokenVault::clear()
{
    m_access.reset();
    m_refresh.reset();
    co_return;
}

} // namespace vesk
