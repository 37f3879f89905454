/*
 * Checks feed bytes step by step and returns an UpdateInfo only when size, JSON, version and
 * download address all pass. A failed step returns nothing and does not say which one it was.
 * Version holds the numbers for comparing, while UpdateInfo keeps the version's text, which
 * callers can parse again without failure.
 */
#include "update/UpdateFeed.h"

#include "core/json/Json.h"
#include "core/net/Url.h"

#include <QRegularExpression>

namespace vesk::update {

namespace {
struct FeedRecord
{
    QString version;
    QString url;
    json::Lenient<QString> notes;

    static constexpr bool exactKeys = true;
    static FeedRecord fromJson(const json::Reader &r)
    {
        // The order follows the fields; version and url are both strings, so swapping them would
        // still compile.
        return {r.required<QString>(QStringLiteral("version")), r.required<QString>(QStringLiteral("url")),
                r.lenient<QString>(QStringLiteral("notes"))};
    }
};
} // namespace

std::optional<Version> Version::parse(const QString &text)
{
    // Six digits at most keep each part within int.
    static const QRegularExpression shape(QStringLiteral("^[0-9]{1,6}(\\.[0-9]{1,6}){0,3}$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    Version v;
    for (const QString &part : text.split(QLatin1Char('.')))
        v.m_parts << part.toInt();
    return v;
}

QString Version::toString() const
{
    QStringList parts;
    for (int p : m_parts)
        parts << QString::number(p);
    return parts.join(QLatin1Char('.'));
}

int compare(const Version &a, const Version &b)
{
    const qsizetype n = std::max(a.m_parts.size(), b.m_parts.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Parts past the end read as 0, and parts compare as numbers: 1.10 is above 1.9 because 10
        // > 9.
        const int x = a.m_parts.value(i, 0);
        const int y = b.m_parts.value(i, 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool isAllowedDownloadUrl(const QUrl &url)
{
    return net::isAllowedBaseUrl(url);
}

std::optional<UpdateInfo> parseFeed(const QByteArray &bytes)
{
    if (bytes.size() > kMaxFeedBytes)
        return std::nullopt;
    FeedRecord record;
    try {
        record = json::decode<FeedRecord>(bytes);
    } catch (const json::DecodingError &) {
        return std::nullopt;
    }
    if (!Version::parse(record.version))
        return std::nullopt;
    const QUrl url(record.url, QUrl::StrictMode);
    if (!isAllowedDownloadUrl(url))
        return std::nullopt;
    UpdateInfo info;
    info.version = record.version;
    info.downloadUrl = url;
    // Missing notes become empty, and long ones are cut without a sign.
    info.notes = record.notes.value.value_or(QString()).left(kMaxNotesLength);
    return info;
}

} // namespace vesk::update
