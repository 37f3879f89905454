/*
 * Answers the feed path with the version compiled in as VESK_VERSION and a download page under the
 * back end's base URL, which is read on each request. No sign-in is asked for.
 */
#include "demo/DemoUpdates.h"

#include <QJsonObject>

namespace vesk::test {

DemoUpdates::DemoUpdates(DemoBackend &demo)
    : QObject(&demo)
{
    FakeBackend &backend = demo.backend();
    backend.handle("GET", QString::fromLatin1(kFeedPath), [&backend](const RecordedRequest &) {
        const QString page = backend.baseUrl().toString() + QStringLiteral("/download");
        return Response::json(QJsonObject{
            {"version", QStringLiteral(VESK_VERSION)},
            {"url", page},
            {"notes", QStringLiteral("The demo's own build.")},
        });
    });
}

} // namespace vesk::test
