/*
 * Answers comparison requests from one in-memory list of sessions. The constructor seeds the list
 * and registers three routes, each wrapped by route() so that authorization is checked first.
 * compare() finds the learner's word in the shared DemoWords, refuses unsuitable text, then
 * settles on a detailed pair, a far-off answer, a long text or a plain sentence, tried in that
 * order. The full result goes back to the caller, while a shorter record is put into m_sessions,
 * where the list and delete routes find it.
 */
#include "demo/DemoCompare.h"

#include "demo/DemoWords.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRegularExpression>

namespace vesk::test {

namespace {

QString isoMinutesAgo(int minutes)
{
    // An age of 30 minutes adds -1800 seconds; 0 gives the present moment. The time is in UTC.
    return QDateTime::currentDateTimeUtc().addSecs(-60 * minutes).toString(Qt::ISODateWithMs);
}

// One half of a comparison's details. The example and its translation may be empty, as in the
// far-off answer, but their keys are still present.
QJsonObject side(const char *emoji, const char *meaning, const char *example, const char *translation)
{
    return {{"emoji", emoji}, {"meaning", meaning}, {"example", example}, {"example_translation", translation}};
}

// Matched in one direction only: "from" is the learner's saved word and "to" the text sent with
// the request, so current against actual is not found. The object a describes "from", b describes
// "to". Both words are compared as Latin-1 and should stay plain ASCII, while toTranslation and
// tip are read as UTF-8 and may use any script.
struct Pair
{
    const char *from;
    const char *to;
    const char *toTranslation;
    QJsonObject a;
    QJsonObject b;
    const char *tip;
};

// The pairs the demo explains in detail.
const QList<Pair> &detailedPairs()
{
    // Built once, on the first call; later calls share the same list by reference.
    static const QList<Pair> pairs{
        {"actual", "current", "текущий",
         side("✅", "Real, existing in fact — not imagined or estimated.", "The actual cost was higher than planned.",
              "Фактическая стоимость оказалась выше запланированной."),
         side("⏱️", "Happening or existing now, at the present time.", "Our current plan is to wait.",
              "Наш текущий план — подождать."),
         "Actual is about truth, current is about time: “актуальный” is current, not actual."},
        {"eventually", "possibly", "возможно",
         side("🏁", "In the end, after a long time or many delays.", "Eventually she agreed to come.",
              "В конце концов она согласилась прийти."),
         side("🤔", "Perhaps; it may or may not happen.", "Possibly we'll meet tomorrow.", "Возможно, мы встретимся завтра."),
         "Eventually means it did happen at last; “возможно” is possibly."},
    };
    return pairs;
}

// Terms far from every demo word: the demo finds nothing to compare.
bool farOff(const QString &term)
{
    static const QStringList terms{"banana", "umbrella", "thunder", "volcano", "pancake"};
    // The list is in lower case, so the term is lowered first. Only a whole match counts: "Banana"
    // is far off, "banana bread" is not.
    return terms.contains(term.toLower());
}

// Accepts ASCII letters, spaces, apostrophes and hyphens, with a letter first: "give up" and
// "don't" pass, "café", "2nd" and an empty text do not.
bool isEnglish(const QString &text)
{
    // The hyphen stands last in the set, where it means itself and not a range.
    static const QRegularExpression english(QStringLiteral("^[A-Za-z][A-Za-z' -]*$"));
    return english.match(text).hasMatch();
}

// The saved form of a comparison: the words and the intro, without the details or the a and b
// texts.
QJsonObject session(const QString &id, const QString &fromWord, const QString &fromTranslation,
                    const QString &toText, const QString &toTranslation, const QString &intro, int minutesAgo)
{
    return {{"id", id},         {"from_word", fromWord}, {"from_translation", fromTranslation},
            {"to_text", toText}, {"to_translation", toTranslation}, {"intro", intro},
            {"created_at", isoMinutesAgo(minutesAgo)}};
}

} // namespace

// The demo is the QObject parent and deletes this object with itself. The words are held by
// reference, so they must outlive it.
DemoCompare::DemoCompare(DemoBackend &demo, const DemoWords &words)
    : QObject(&demo)
    , m_demo(demo)
    , m_words(words)
{
    m_sessions = QJsonArray{
        session("cmp-seed-1", "actual", "фактический, действительный", "current", "текущий",
                "Both can translate as “актуальный”, but only one of them means it.", 30),
        session("locked-cmp-seed-2", "eventually", "в конце концов", "possibly", "возможно",
                "A classic false friend pair.", 60 * 24),
        session("cmp-seed-3", "actual", "фактический, действительный", "real", "настоящий",
                "Close in meaning, different in use.", 60 * 24 * 3),
    };
    // Writing a comparison takes the AI a moment.
    route("POST", "/compare", [this](const RecordedRequest &r) { return compare(r).withDelay(std::chrono::milliseconds(700)); });
    route("GET", "/compare/sessions", [this](const RecordedRequest &) { return Response::data(m_sessions); });
    route("DELETE", "/compare/sessions/:id", [this](const RecordedRequest &r) {
        const QString id = r.params.value("id");
        // Tested before the search, so such an id gives 500 whether or not it is listed, and the
        // seeded one stays in the list.
        if (id.startsWith(QLatin1String("locked-")))
            return Response::error(500, QStringLiteral("This comparison can't be deleted right now"));
        for (qsizetype i = 0; i < m_sessions.size(); ++i) {
            if (m_sessions.at(i).toObject().value("id").toString() == id) {
                // The later entries move down by one here, so the loop must not go on with the
                // same index.
                m_sessions.removeAt(i);
                return Response::empty();
            }
        }
        return Response::error(404, QStringLiteral("Comparison not found"));
    });
}

void DemoCompare::route(const QByteArray &method, const QString &path, Handler handler)
{
    // The handler is captured by value because it runs after route() has returned. An unauthorized
    // request never reaches it, so the handlers do not check this themselves.
    m_demo.backend().handle(method, path, [this, handler](const RecordedRequest &r) {
        if (!m_demo.isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        return handler(r);
    });
}

Response DemoCompare::compare(const RecordedRequest &r)
{
    const QJsonObject body = r.json();
    const QString fromId = body.value("fromWordId").toString();
    QJsonObject word;
    for (const QJsonValue &w : m_words.words()) {
        if (w.toObject().value("id").toString() == fromId)
            word = w.toObject();
    }
    if (word.isEmpty())
        return Response::error(404, QStringLiteral("Word not found"));
    const QString fromWord = word.value("word").toString();
    const QString fromTranslation = word.value("translation").toString();
    const QString toText = body.value("toText").toString().trimmed();
    // Works on the trimmed text and ignores case: against the word actual, " Actual " is refused
    // as the same word.
    if (toText.isEmpty() || !isEnglish(toText) || toText.compare(fromWord, Qt::CaseInsensitive) == 0)
        return Response::error(409, QStringLiteral("Pick an English word that differs from yours"));

    // Taken only after the checks, so a refused request uses up no number; the first accepted one
    // becomes cmp-1.
    const QString id = QStringLiteral("cmp-%1").arg(++m_serial);
    // Stays as it is unless a detailed pair below supplies a real translation.
    QString toTranslation = QStringLiteral("(перевод)");
    QJsonObject result{{"id", id}, {"created_at", isoMinutesAgo(0)}};
    QString intro;
    for (const Pair &p : detailedPairs()) {
        if (fromWord.compare(QLatin1String(p.from), Qt::CaseInsensitive) == 0
            && toText.compare(QLatin1String(p.to), Qt::CaseInsensitive) == 0) {
            toTranslation = QString::fromUtf8(p.toTranslation);
            intro = QStringLiteral("Learners often mix these two up.");
            result["details"] = QJsonObject{{"a", p.a}, {"b", p.b}, {"memory_tip", QString::fromUtf8(p.tip)}};
        }
    }
    // Details found above take precedence. Setting the intro here also keeps the two fallbacks
    // below from running, as they act only on an empty one.
    if (!result.contains("details") && farOff(toText)) {
        intro = QStringLiteral("These words live in different worlds.");
        result["details"] = QJsonObject{
            {"a", side("📘", "Your word, with its own meaning.", "", "")},
            {"b", side("🍌", "Something else entirely.", "", "")},
            {"memory_tip", QStringLiteral("No need to worry about mixing them up.")},
            {"unrelated", true}};
    }
    if (intro.isEmpty() && toText.compare(QLatin1String("everything"), Qt::CaseInsensitive) == 0) {
        // A long answer, for reading a whole comparison by the keyboard: 120 numbered sentences.
        QStringList sentences;
        // The number is filled in first and the word last, so nothing in the word can be taken for
        // a place marker.
        for (int i = 1; i <= 120; ++i)
            sentences << QStringLiteral("Sentence %1: “%2” names one thing, “everything” all of them.").arg(i).arg(fromWord);
        intro = sentences.join(QLatin1Char(' '));
    }
    if (intro.isEmpty())
        intro = QStringLiteral("“%1” and “%2” can look alike, but they are used differently.").arg(fromWord, toText);
    result["from"] = QJsonObject{{"word", fromWord}, {"translation", fromTranslation}};
    result["to"] = QJsonObject{{"word", toText}, {"translation", toTranslation}};
    result["intro"] = intro;
    result["a"] = QStringLiteral("used when you mean “%1”.").arg(fromTranslation);
    result["b"] = QStringLiteral("used in its own sense; check the examples in its card.");
    // Put in front to keep the newest first, under the same id as the answer, so the caller can
    // delete it by that id.
    m_sessions.prepend(session(id, fromWord, fromTranslation, toText, toTranslation, intro, 0));
    return Response::data(result);
}

} // namespace vesk::test
