/*
 * Both routes take a sentence, refuse a blank one with 400 and build their reply from canned text,
 * keeping no state between requests. Translations come from translationOf() as a single JSON
 * answer; questions go to tutorAnswer(), whose text is cut into chunks for a streamed reply.
 * route() puts the sign-in check in front of both.
 */
#include "demo/DemoSentences.h"

#include <QJsonObject>

namespace vesk::test {
namespace {

// A believable translation: a few known sentences, else a generic Russian rendering.
QString translationOf(const QString &sentence)
{
    // Keys must match the trimmed sentence exactly, capitals and punctuation included: "Hello
    // there" without its full stop misses and gets the generic text. The table is built once, on
    // the first call.
    static const QHash<QString, QString> known{
        {QStringLiteral("Hello there."), QStringLiteral("Привет.")},
        // The page the demo reader opens on.
        {QStringLiteral("At sunrise a small, strange voice woke me."),
         QStringLiteral("На рассвете меня разбудил тоненький, странный голосок.")},
        {QStringLiteral("\"Please, draw me a sheep,\" it said."),
         QStringLiteral("«Пожалуйста, нарисуй мне барашка», — сказал он.")},
        {QStringLiteral("A little boy stood there, very serious and very lonely, as if he had come from another star."),
         QStringLiteral("Там стоял маленький мальчик, очень серьёзный и очень одинокий, словно он прилетел с другой звезды.")},
        {QStringLiteral("He was not a sensible child by grown-up standards, yet he had a heart of gold."),
         QStringLiteral("По меркам взрослых он не был благоразумным ребёнком, но сердце у него было золотое.")},
        {QStringLiteral("\"Where I live, everything is very small,\" he said, and he smiled."),
         QStringLiteral("«Там, где я живу, всё очень маленькое», — сказал он и улыбнулся.")},
    };
    if (const auto it = known.constFind(sentence.trimmed()); it != known.cend())
        return *it;
    // A longer sentence is cut to its first 60 characters, which keeps the generic rendering
    // short.
    return QStringLiteral("«%1» — по-русски: примерно так звучит эта фраза в переводе, с сохранением смысла и тона оригинала.")
        .arg(sentence.trimmed().left(60));
}

QString tutorAnswer(const QString &sentence, const QString &question)
{
    // The two-string form of arg() fills both places in one pass, so a literal "%2" inside the
    // sentence stays as typed and isn't replaced by the question.
    return QStringLiteral(
               "Good question! In \"%1\" the key is the verb form. The sentence uses the past simple, so the action "
               "is finished. You asked: \"%2\" — think of it as a story being told after the fact, which is why the "
               "narrator chooses this tense. Try saying the sentence aloud and notice the rhythm.")
        .arg(sentence.trimmed().left(80), question.trimmed().left(80));
}

} // namespace

DemoSentences::DemoSentences(DemoBackend &demo) : QObject(&demo), m_demo(demo)
{
    route("POST", "/reader/ask", [](const RecordedRequest &r) {
        const QJsonObject body = r.json();
        const QString sentence = body.value("sentence").toString();
        if (sentence.trimmed().isEmpty())
            return Response::error(400, QStringLiteral("sentence is required"));
        // Any other mode, a missing one included, falls through to the translation below.
        if (body.value("mode").toString() == QStringLiteral("ask")) {
            const QString answer = tutorAnswer(sentence, body.value("question").toString());
            Response response;
            response.withHeader("Content-Type", "text/plain; charset=utf-8");
            // The space removed by split() is put back on each piece: "Good question!" becomes
            // "Good " and "question! ". Joined together, the chunks give the answer plus one
            // trailing space.
            for (const QString &word : answer.split(QLatin1Char(' ')))
                response.chunks.append((word + QLatin1Char(' ')).toUtf8());
            response.chunkInterval = Millis(60);
            return response;
        }
        return Response::data(QJsonObject{{"answer", translationOf(sentence)}});
    });
    route("POST", "/reader/translate-sentence", [](const RecordedRequest &r) {
        const QString sentence = r.json().value("sentence").toString();
        if (sentence.trimmed().isEmpty())
            return Response::error(400, QStringLiteral("sentence is required"));
        return Response::data(QJsonObject{{"translation", translationOf(sentence)}});
    });
}

void DemoSentences::route(const QByteArray &method, const QString &path, Handler handler)
{
    // The handler is captured by value because the registered function is called long after this
    // parameter is gone.
    m_demo.backend().handle(method, path, [this, handler](const RecordedRequest &r) {
        if (!m_demo.isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        return handler(r);
    });
}

} // namespace vesk::test
