#include "demo/DemoQuizSettings.h"

#include "demo/DemoWords.h"

#include <QJsonArray>

namespace vesk::test {

DemoQuizSettings::DemoQuizSettings(DemoBackend &demo, const DemoWords &words)
    : QObject(&demo)
    , m_demo(demo)
    , m_words(words)
    , m_settings{{"enabled", true}, {"interval_hours", 2}, {"word_source", "recent"}, {"recent_count", 10},
                 {"custom_word_ids", QJsonArray{}}}
{
    route("GET", "/notifications/settings", [this](const RecordedRequest &) { return Response::data(m_settings); });
    route("PUT", "/notifications/settings", [this](const RecordedRequest &r) {
        const QJsonObject body = r.json();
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
    route("POST", "/notifications/test", [this](const RecordedRequest &) {
        const QString word = testWord();
        if (word.isEmpty())
            return Response::error(400, QStringLiteral("No words to send"));
        return Response::data(QJsonObject{{"word", word}});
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

QString DemoQuizSettings::testWord() const
{
    const QJsonArray &words = m_words.words();
    if (m_settings.value("word_source").toString() == QLatin1String("custom")) {
        const QJsonArray ids = m_settings.value("custom_word_ids").toArray();
        for (const QJsonValue &w : words)
            if (ids.contains(w.toObject().value("id")))
                return w.toObject().value("word").toString();
        return {};
    }
    const int count = std::min<int>(m_settings.value("recent_count").toInt(), int(words.size()));
    return count > 0 ? words.at(0).toObject().value("word").toString() : QString();
}

} // namespace vesk::test
