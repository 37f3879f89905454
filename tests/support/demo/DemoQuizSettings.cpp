/*
 * One JSON object held in memory is the whole state: GET returns it as it stands, PUT edits it in
 * place and returns the result. Both go through route(), which checks the sign-in before the
 * handler runs.
 */
#include "demo/DemoQuizSettings.h"

#include <QJsonArray>

namespace vesk::test {

DemoQuizSettings::DemoQuizSettings(DemoBackend &demo)
    : QObject(&demo)
    , m_demo(demo)
    , m_settings{{"enabled", true}, {"interval_hours", 2}, {"word_source", "recent"}, {"recent_count", 10},
                 {"custom_word_ids", QJsonArray{}}}
{
    route("GET", "/notifications/settings", [this](const RecordedRequest &) { return Response::data(m_settings); });
    route("PUT", "/notifications/settings", [this](const RecordedRequest &r) {
        const QJsonObject body = r.json();
        // A key that is absent leaves its setting alone, while a present one of the wrong type is
        // stored as the conversion's default: "recentCount": "5" is a string, so 0 is kept.
        if (body.contains("enabled"))
            m_settings["enabled"] = body.value("enabled").toBool();
        if (body.contains("wordSource"))
            m_settings["word_source"] = body.value("wordSource").toString();
        if (body.contains("recentCount"))
            m_settings["recent_count"] = body.value("recentCount").toInt();
        if (body.contains("wordIds"))
            m_settings["custom_word_ids"] = body.value("wordIds").toArray();
        return Response::data(m_settings);
    });
}

void DemoQuizSettings::route(const QByteArray &method, const QString &path, Handler handler)
{
    m_demo.backend().handle(method, path, [this, handler](const RecordedRequest &r) {
        if (!m_demo.isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        return handler(r);
    });
}


} // namespace vesk::test
