/*
 * Serves the choices for onboarding and applies the learner's answers to the demo's user. The POST
 * handler passes the body to bodyProblem() and touches the user only when no problem is reported,
 * so a refused body changes nothing. The topics offered by topics() are also the ones
 * bodyProblem() accepts, which keeps the two in step. Each handler checks authorization itself
 * before anything else.
 */
#include "demo/DemoOnboarding.h"

#include <QJsonArray>
#include <QSet>

namespace vesk::test {

DemoOnboarding::DemoOnboarding(DemoBackend &demo)
    : QObject(&demo)
    , m_demo(demo)
{
    FakeBackend &b = demo.backend();
    b.handle("GET", "/languages", [this](const RecordedRequest &r) {
        if (!m_demo.isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        return Response::data(languages());
    });
    b.handle("GET", "/feed/topics", [this](const RecordedRequest &r) {
        if (!m_demo.isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        return Response::data(topics());
    });
    b.handle("POST", "/auth/onboarding", [this](const RecordedRequest &r) {
        if (!m_demo.isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        const QJsonObject body = r.json();
        const QString problem = bodyProblem(body);
        if (!problem.isEmpty())
            return Response::error(400, problem);
        // A reference to the demo's own user, so later requests see the new values.
        QJsonObject &user = m_demo.user();
        // Stored as sent: the check trims the name only to test it, so " Ann " keeps its spaces.
        user.insert("name", body.value("name"));
        user.insert("native_lang_code", body.value("native_lang_code"));
        // Fixed here and not read from the body, where this key would be refused as an extra one.
        user.insert("target_lang_code", "en");
        user.insert("target_lang_level", body.value("target_lang_level"));
        user.insert("interests", body.value("interests"));
        user.insert("onboarding_completed", true);
        // The whole user goes back, including fields this request did not set.
        return Response::json(QJsonObject{{"user", user}});
    });
}

QJsonArray DemoOnboarding::languages()
{
    auto language = [](int id, const char *code, const char *name, const QString &native) {
        return QJsonObject{{"id", id}, {"code", code}, {"name", name}, {"native_name", native}};
    };
    return {language(1, "en", "English", QStringLiteral("English")),
            language(2, "ru", "Russian", QStringLiteral("Русский")),
            language(3, "de", "German", QStringLiteral("Deutsch")),
            language(4, "es", "Spanish", QStringLiteral("Español")),
            language(5, "uk", "Ukrainian", QStringLiteral("Українська"))};
}

QJsonArray DemoOnboarding::topics()
{
    auto topic = [](const char *slug, const char *label, const QString &emoji) {
        return QJsonObject{{"slug", slug}, {"label", label}, {"emoji", emoji}};
    };
    // The slug is what a body lists under "interests"; the label and the emoji play no part in the
    // check.
    return {topic("travel", "Travel", QStringLiteral("✈️")),
            topic("science", "Science", QStringLiteral("🔬")),
            topic("technology", "Technology", QStringLiteral("💻")),
            topic("books", "Books", QStringLiteral("📚")),
            topic("movies", "Movies", QStringLiteral("🎬")),
            topic("music", "Music", QStringLiteral("🎵")),
            topic("sports", "Sports", QStringLiteral("⚽")),
            topic("food", "Food & Cooking", QStringLiteral("🍳")),
            topic("business", "Business", QStringLiteral("💼")),
            topic("health", "Health", QStringLiteral("🩺")),
            topic("history", "History", QStringLiteral("🏛️")),
            topic("art", "Art & Design", QStringLiteral("🎨")),
            topic("nature", "Nature", QStringLiteral("🌿")),
            topic("games", "Games", QStringLiteral("🎮"))};
}

// Reports the first problem found, in the order of the tests below. The keys come first, so the
// later tests can rely on each key being there, though not on its type.
QString DemoOnboarding::bodyProblem(const QJsonObject &body)
{
    static const QSet<QString> keys{"name", "native_lang_code", "target_lang_level", "interests"};
    static const QSet<QString> levels{"A1", "A2", "B1", "B2", "C1", "C2"};
    // Kept in a variable so that both iterators below belong to the same list; two calls of keys()
    // would give two lists.
    const QStringList sent = body.keys();
    // Compared as sets: order is free, but one missing or additional key is enough to refuse the
    // body.
    if (QSet<QString>(sent.cbegin(), sent.cend()) != keys)
        return QStringLiteral("Expected exactly name, native_lang_code, target_lang_level and interests");
    // A name that is not a string reads as empty and is refused here as well.
    if (body.value("name").toString().trimmed().isEmpty())
        return QStringLiteral("Name is required");
    const QString code = body.value("native_lang_code").toString();
    // Narrower than languages(): of its five codes, only these two pass as a native language.
    if (code != QLatin1String("ru") && code != QLatin1String("en"))
        return QStringLiteral("Unsupported native language");
    // Case matters: "B1" passes, "b1" does not.
    if (!levels.contains(body.value("target_lang_level").toString()))
        return QStringLiteral("Unknown level");
    // Needed before the loop below, since toArray() turns any other type into an empty list, which
    // would pass. A real empty list is accepted.
    if (!body.value("interests").isArray())
        return QStringLiteral("Interests must be a list");
    QSet<QString> known;
    for (const QJsonValue &t : topics())
        known.insert(t.toObject().value("slug").toString());
    for (const QJsonValue &slug : body.value("interests").toArray()) {
        // An entry that is not a string reads as empty, matches no slug and is refused. Repeated
        // slugs pass.
        if (!known.contains(slug.toString()))
            return QStringLiteral("Unknown topic");
    }
    return {};
}

} // namespace vesk::test
