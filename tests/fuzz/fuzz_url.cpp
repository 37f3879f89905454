// URL building: a path segment, a query and a base address, all from the input.
#include "core/net/APIError.h"
#include "core/net/Url.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList parts = text.split(QLatin1Char('\n'));
    const QString value = parts.value(0);
    try {
        const QString seg = vesk::net::segment(value);
        // A segment stays one segment: nothing in it can end the path or start the query.
        if (seg.contains(QLatin1Char('/')) || seg.contains(QLatin1Char('?')) || seg.contains(QLatin1Char('#')))
            __builtin_trap();
        vesk::net::Query query;
        for (qsizetype i = 1; i + 1 < parts.size(); i += 2)
            query.insert(parts.at(i), parts.at(i + 1).isEmpty() ? std::nullopt : std::optional<QString>(parts.at(i + 1)));
        const QUrl url = vesk::net::buildUrl(QUrl(QStringLiteral("https://api.vesk.app/api")),
                                             QStringLiteral("/words/") + seg, query);
        if (url.isValid() && url.host() != QLatin1String("api.vesk.app"))
            __builtin_trap();
    } catch (const vesk::ApiError &) {
    }
    (void)vesk::net::isAllowedBaseUrl(QUrl(value, QUrl::StrictMode));
    (void)vesk::net::isLoopbackHost(value);
    return 0;
}
