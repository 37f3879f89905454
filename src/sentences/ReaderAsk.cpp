/*
 * Builds the JSON bodies for questions about a sentence and gets its translation in up to two
 * requests. translateSentence fills an AskBody, posts its JSON and reads the reply through
 * AnswerResponse. If that throws, it posts a smaller request without the paragraph and reads
 * SentenceTranslationResponse instead. Either result passes through boundedTranslation on its way
 * to the caller.
 */
#include "sentences/ReaderAsk.h"

#include "core/json/Json.h"
#include "core/text/Text.h"

#include <QJsonArray>

namespace vesk::sentences {
namespace {

struct AnswerResponse
{
    QString answer;
    static AnswerResponse fromJson(const json::Reader &r) { return {r.required<QString>("answer")}; }
};

struct SentenceTranslationResponse
{
    QString translation;
    static SentenceTranslationResponse fromJson(const json::Reader &r) { return {r.required<QString>("translation")}; }
};

constexpr Millis kTimeout = 45s;

} // namespace

QJsonObject AskTurn::toJson() const
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

QJsonObject AskBody::toJson() const
{
    QJsonObject o{{QStringLiteral("sentence"), sentence}};
    // Presence decides here, not content: an unset optional adds no key, while one set to an empty
    // string is still sent as "".
    if (paragraph)
        o.insert(QStringLiteral("paragraph"), *paragraph);
    if (question)
        o.insert(QStringLiteral("question"), *question);
    if (history) {
        QJsonArray turns;
        for (const AskTurn &t : *history)
            turns.append(t.toJson());
        o.insert(QStringLiteral("history"), turns);
    }
    if (stream)
        o.insert(QStringLiteral("stream"), *stream);
    if (mode)
        o.insert(QStringLiteral("mode"), *mode);
    return o;
}

namespace {

// A translation is shown in a label and kept in the settings: a runaway one ends at the bound.
QString boundedTranslation(QString translation)
{
    // The ellipsis goes on after the cut, so it comes on top of whatever length the cut leaves.
    if (text::cutLongAnswer(translation, kMaxTranslationUnits))
        translation += QChar(0x2026);
    return translation;
}

} // namespace

QCoro::Task<QString> translateSentence(QString sentence, std::optional<QString> paragraph, APIClient &client,
                                       std::stop_token stop)
{
    AskBody body;
    body.sentence = sentence;
    body.paragraph = paragraph;
    body.mode = QStringLiteral("translate");
    ApiRequest ask;
    ask.method = HTTPMethod::POST;
    ask.path = QStringLiteral("/reader/ask");
    ask.body = body.toJson();
    ask.timeout = kTimeout;
    ask.stop = stop;
    bool failed = false;
    try {
        const AnswerResponse answer = co_await client.get<AnswerResponse>(std::move(ask));
        co_return boundedTranslation(answer.answer);
    } catch (...) {
        failed = true; // whatever went wrong only selects the fallback
    }
    // Only the catch leads here, as the try block either returns or throws. C++ forbids co_await
    // inside a handler, so the second request has to wait until after it.
    Q_ASSERT(failed);
    ApiRequest fallback;
    fallback.method = HTTPMethod::POST;
    fallback.path = QStringLiteral("/reader/translate-sentence");
    fallback.body = QJsonObject{{QStringLiteral("sentence"), sentence}, {QStringLiteral("sourceLang"), QStringLiteral("en")}};
    // This limit starts afresh: after a first request that ran its full 45 s, the caller may wait
    // about 90 s in all.
    fallback.timeout = kTimeout;
    const SentenceTranslationResponse result = co_await client.get<SentenceTranslationResponse>(std::move(fallback));
    co_return boundedTranslation(result.translation);
}

} // namespace vesk::sentences
