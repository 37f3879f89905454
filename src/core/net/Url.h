#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

namespace vesk::net {

// Query items by name; an item without a value is left out of the URL.
using Query = QMap<QString, std::optional<QString>>;

// The back end is reached over https, or over plain http on a loopback host only.
bool isAllowedBaseUrl(const QUrl &url);
bool isLoopbackHost(const QString &host);

// One dynamic path segment (an id, a term) percent-encoded so that "/", "?" and "#" stay inside
// it. An empty text, "." or ".." is refused with ApiError::InvalidUrl: such a request is never sent.
QString segment(const QString &value);

// base + path + query. `path` starts with "/" and may hold segments made by segment().
// Items are sorted by name and every value is fully encoded ("+" as %2B, " " as %20).
// Returns an invalid QUrl when the result is not a URL we may send to.
QUrl buildUrl(const QUrl &base, const QString &path, const Query &query);

// Fully encoded query text, "" when no item has a value.
QString encodeQuery(const Query &query);

} // namespace vesk::net
