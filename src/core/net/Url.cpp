/*
 * Builds request URLs in two stages, holding no state. Dynamic text goes through segment() first;
 * the joined path then goes to buildUrl(), which checks the base, appends the path and replaces
 * any query with encodeQuery()'s text. Refusals differ: segment() throws, while buildUrl() returns
 * an invalid QUrl the caller has to check.
 */
#include "core/net/Url.h"

#include "core/net/APIError.h"

#include <QHostAddress>

namespace vesk::net {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isAllowedBaseUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

QString segment(const QString &value)
{
    // Percent-encoding leaves dots as they are, so "." and ".." would still act as path steps.
    if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String(".."))
        throw ApiError::invalidUrl();
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString encodeQuery(const Query &query)
{
    QStringList items;
    for (auto it = query.cbegin(); it != query.cend(); ++it) { // QMap iterates sorted by name
        // Only a missing value is skipped: an empty text still gives "name=".
        if (!it.value())
            continue;
        items << QString::fromLatin1(QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(*it.value()));
    }
    return items.join(QLatin1Char('&'));
}

QUrl buildUrl(const QUrl &base, const QString &path, const Query &query)
{
    if (!isAllowedBaseUrl(base))
        return {};
    QString basePath = base.path(QUrl::FullyEncoded);
    // The tail brings its own slash: "/api/" and "/me" join as "/api/me".
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    QString tail = path;
    if (!tail.startsWith(QLatin1Char('/')))
        tail.prepend(QLatin1Char('/'));
    // The path is path text only: anything a path may not hold is encoded, so "?" or "#" never
    // starts a query or fragment. Segments made by segment() arrive already encoded.
    QString encodedTail;
    const QByteArray utf8 = tail.toUtf8();
    for (char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        // "%" is kept so that "%2F" from segment() doesn't become "%252F"; a space becomes "%20".
        const bool keep = std::isalnum(u) || QByteArrayView("-._~/%!$&'()*+,;=:@").contains(c);
        if (keep)
            encodedTail += QLatin1Char(c);
        else
            encodedTail += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    }
    QUrl url = base;
    url.setPath(basePath + encodedTail, QUrl::TolerantMode);
    const QString q = encodeQuery(query);
    if (q.isEmpty())
        url.setQuery(QString());
    else
        url.setQuery(q, QUrl::TolerantMode);
    url.setFragment(QString());
    if (!url.isValid())
        return {};
    return url;
}

} // namespace vesk::net
