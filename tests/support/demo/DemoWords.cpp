/*
 * Serves the words, dictionary, search and practice requests of the demo back end from memory. The
 * constructor fills m_words, either from the seed table or from a generator, and then registers
 * the routes, which all pass one authorization check before their handler runs. A handler that
 * edits a word finds its index, changes a copy of the JSON object, writes the copy back and
 * announces the change. The dictionary is a constant table that requests only read, while recent
 * searches live in their own array. New words and recent searches draw their ids from the same
 * counter, m_serial.
 */
#include "demo/DemoWords.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace vesk::test {
namespace {

// One row of the starting word list. A null pointer makes seed() leave the key out of the JSON
// object, so a client sees a missing key and not an empty string or null.
struct Seed
{
    const char *word;
    const char *translation;
    const char *status;
    // From 0 to 100. Above 0 the word also gets review dates and a stage, so a row with 0 looks
    // like a word that was never practised.
    int progress;
    const char *type; // nullptr: none
    const char *transcription;
    const char *example;
    // Counted back from the moment of seeding, so the list looks equally fresh on each run. Half
    // of this value becomes the age of the last review.
    int daysAgo;
    int notes;
    const char *source; // "book", "claude", "chatgpt", "mcp" or nullptr
};

// A varied list: every status, every type and none, progress from 0 to 100, dates from today
// to months ago, some with notes and sources.
constexpr Seed kSeeds[] = {
    {"serendipity", "счастливая случайность", "learning", 40, nullptr, "ˌserənˈdɪpəti", "Finding this café was pure serendipity.", 1, 2, "book"},
    {"give up", "сдаваться, бросать", "learning", 25, "PHRASAL_VERB", "ɡɪv ʌp", "Don't give up now.", 2, 0, nullptr},
    {"break the ice", "растопить лёд (начать разговор)", "new", 0, "IDIOM", nullptr, "He told a joke to break the ice.", 0, 0, "claude"},
    {"resilient", "стойкий, жизнестойкий", "learned", 100, "ACADEMIC", "rɪˈzɪliənt", "Children are remarkably resilient.", 60, 1, nullptr},
    {"however", "однако", "learned", 100, "LINKING_WORD", "haʊˈevə", nullptr, 90, 0, nullptr},
    {"make a decision", "принять решение", "learning", 55, "COLLOCATION", nullptr, "We need to make a decision today.", 7, 0, "book"},
    {"magazine", "журнал (не магазин!)", "learning", 70, "FALSE_FRIEND", "ˌmæɡəˈziːn", "I bought a magazine at the station.", 12, 1, nullptr},
    {"a storm of applause", "буря аплодисментов", "postponed", 10, "FIGURATIVE", nullptr, nullptr, 30, 0, "chatgpt"},
    {"look forward to", "ждать с нетерпением", "new", 0, "PHRASAL_VERB", nullptr, "I look forward to hearing from you.", 0, 0, nullptr},
    {"ubiquitous", "вездесущий, повсеместный", "new", 0, "ACADEMIC", "juːˈbɪkwɪtəs", "Smartphones are ubiquitous.", 3, 0, "mcp"},
    {"cozy", "уютный", "learned", 100, nullptr, "ˈkəʊzi", "A cozy little room.", 120, 0, nullptr},
    {"bite the bullet", "стиснуть зубы и сделать", "learning", 34, "IDIOM", nullptr, "I bit the bullet and called her.", 5, 3, nullptr},
    {"nevertheless", "тем не менее", "learning", 60, "LINKING_WORD", "ˌnevəðəˈles", nullptr, 14, 0, nullptr},
    {"heavy rain", "сильный дождь", "learned", 100, "COLLOCATION", nullptr, "Heavy rain is expected tonight.", 45, 0, nullptr},
    {"actual", "фактический, действительный", "learning", 45, "FALSE_FRIEND", "ˈæktʃuəl", "The actual cost was higher.", 9, 0, "book"},
    {"to be on cloud nine", "быть на седьмом небе", "new", 0, "IDIOM", nullptr, nullptr, 1, 0, "claude"},
    {"whisper", "шёпот; шептать", "learning", 15, nullptr, "ˈwɪspə", "She whispered his name.", 4, 0, nullptr},
    {"run out of", "заканчиваться (о запасах)", "postponed", 30, "PHRASAL_VERB", nullptr, "We ran out of milk.", 20, 0, nullptr},
    {"the elephant in the room", "очевидная проблема, которую все игнорируют", "learning", 20, "FIGURATIVE", nullptr, nullptr, 6, 1, nullptr},
    {"hypothesis", "гипотеза", "learned", 100, "ACADEMIC", "haɪˈpɒθəsɪs", nullptr, 75, 0, nullptr},
    {"furthermore", "более того", "new", 0, "LINKING_WORD", nullptr, nullptr, 0, 0, nullptr},
    {"pay attention", "обращать внимание", "learned", 100, "COLLOCATION", nullptr, "Pay attention to the details.", 50, 0, nullptr},
    {"sympathetic", "сочувствующий (не симпатичный)", "learning", 50, "FALSE_FRIEND", "ˌsɪmpəˈθetɪk", nullptr, 11, 0, nullptr},
    {"puzzle", "загадка; озадачивать", "learning", 80, nullptr, "ˈpʌzl", "His reaction puzzled me.", 16, 0, "book"},
    {"take off", "взлетать; снимать (одежду)", "new", 0, "PHRASAL_VERB", nullptr, "The plane took off at noon.", 2, 0, nullptr},
    {"once in a blue moon", "очень редко", "postponed", 5, "IDIOM", nullptr, nullptr, 40, 0, nullptr},
    {"thoughtful", "заботливый; задумчивый", "learning", 35, nullptr, "ˈθɔːtfl", nullptr, 8, 0, nullptr},
    {"a mountain of work", "гора работы", "new", 0, "FIGURATIVE", nullptr, nullptr, 0, 0, "chatgpt"},
    {"empirical", "эмпирический", "learning", 65, "ACADEMIC", "ɪmˈpɪrɪkl", nullptr, 25, 0, nullptr},
    {"whereas", "тогда как, в то время как", "learned", 100, "LINKING_WORD", "weərˈæz", nullptr, 100, 0, nullptr},
    {"strong coffee", "крепкий кофе", "new", 0, "COLLOCATION", nullptr, nullptr, 1, 0, nullptr},
    {"eventually", "в конце концов (не «возможно»)", "learning", 10, "FALSE_FRIEND", "ɪˈventʃuəli", "Eventually she agreed.", 3, 0, nullptr},
    {"meadow", "луг", "new", 0, nullptr, "ˈmedəʊ", nullptr, 0, 0, "book"},
    {"wander", "бродить", "learning", 90, nullptr, "ˈwɒndə", "We wandered around the old town.", 18, 0, nullptr},
    {"gloomy", "мрачный, хмурый", "learned", 100, nullptr, nullptr, nullptr, 150, 0, nullptr},
    {"figure out", "разобраться, понять", "learning", 50, "PHRASAL_VERB", nullptr, "I can't figure out this puzzle.", 10, 0, "mcp"},
    // Two words with one translation: the games must never offer both as look-alike options.
    {"big", "большой", "new", 0, nullptr, "bɪɡ", "They live in a big old house.", 1, 0, nullptr},
    {"large", "большой", "learning", 30, nullptr, "lɑːdʒ", "A large cup of coffee, please.", 2, 0, nullptr},
};

// One row of the dictionary, which is separate from the account's own words. Keep each word unique
// here: dictionaryEntry() stops at the first match, so a second row with the same word would never
// be returned by it.
struct Entry
{
    const char *word;
    const char *translation;
    const char *category; // nullptr: none
};

// The demo dictionary: search, random words, quick-add translations.
constexpr Entry kVocabulary[] = {
    {"apple", "яблоко", nullptr},         {"adventure", "приключение", nullptr},
    {"brave", "смелый", nullptr},          {"bring up", "воспитывать; поднимать тему", "PHRASAL_VERB"},
    {"candle", "свеча", nullptr},          {"carry on", "продолжать", "PHRASAL_VERB"},
    {"consequently", "следовательно", "LINKING_WORD"}, {"curious", "любопытный", nullptr},
    {"daunting", "пугающий", nullptr},     {"eager", "стремящийся, жаждущий", nullptr},
    {"fragile", "хрупкий", nullptr},       {"genuine", "подлинный, искренний", nullptr},
    {"hit the sack", "лечь спать", "IDIOM"}, {"journey", "путешествие", nullptr},
    {"keen", "увлечённый", nullptr},       {"lighthouse", "маяк", nullptr},
    {"make progress", "добиваться успехов", "COLLOCATION"}, {"notion", "понятие, представление", "ACADEMIC"},
    {"obvious", "очевидный", nullptr},     {"piece of cake", "проще простого", "IDIOM"},
    {"quiet", "тихий", nullptr},           {"reluctant", "неохотный", nullptr},
    {"sensible", "благоразумный (не чувствительный)", "FALSE_FRIEND"}, {"thunder", "гром", nullptr},
    {"umbrella", "зонт", nullptr},         {"vivid", "яркий", nullptr},
    {"wisdom", "мудрость", nullptr},       {"yearn", "тосковать, жаждать", nullptr},
    {"serendipity", "счастливая случайность", nullptr}, {"resilient", "стойкий", "ACADEMIC"},
};

// A negative count gives a time in the future, which is how the next review dates are made:
// isoDaysAgo(-3) is three days from now. Times are in UTC with milliseconds.
QString isoDaysAgo(int days)
{
    return QDateTime::currentDateTimeUtc().addDays(-days).toString(Qt::ISODateWithMs);
}

// Builds the source object of a seeded word. Only a book source carries a page_id, the key that
// saveFromPage() compares, so saving a seeded book word again from page p-demo-3 adds no second
// source.
QJsonObject source(const QString &kind)
{
    if (kind == QLatin1String("book"))
        return {{"kind", "book"}, {"book_id", "b-demo-1"}, {"book_title", "The Little Prince"},
                {"page_id", "p-demo-3"}, {"page_num", 3}};
    return {{"kind", kind}};
}

// The text must start with a Latin letter and go on with letters, spaces, apostrophes or hyphens.
// "don't" and "give up" pass; "café", "3 apples" and an empty text do not. The pattern is static,
// so it is built once.
bool isEnglishText(const QString &text)
{
    static const QRegularExpression english(QStringLiteral("^[A-Za-z][A-Za-z' -]*$"));
    return english.match(text).hasMatch();
}

} // namespace

// Being a child of the demo back end, this object is deleted together with it. That matters
// because the registered handlers hold a plain pointer to this object.
DemoWords::DemoWords(DemoBackend &demo, int generatedWords)
    : QObject(&demo)
    , m_demo(demo)
{
    // Zero or a negative count selects the hand-written seed list; the two lists are never mixed.
    if (generatedWords > 0) {
        m_words = generated(generatedWords);
        // The generator does not touch the counter, so it is moved on here: after 10000 generated
        // words the next new one is w-10001.
        m_serial = generatedWords;
    } else {
        seed();
    }
    install();
}

// Each field depends only on the index or is fixed, so the same count gives the same list on every
// run, dates included. The function is static and changes no account.
QJsonArray DemoWords::generated(int count)
{
    static const char *const statuses[] = {"new", "learning", "learned", "postponed"};
    static const char *const types[] = {"PHRASAL_VERB", "IDIOM", "FIGURATIVE", "COLLOCATION", "FALSE_FRIEND", "ACADEMIC", "LINKING_WORD"};
    QJsonArray words;
    for (int i = 0; i < count; ++i) {
        // The index is padded to eight digits, so word 42 ends in 00000042. Status and progress
        // cycle separately (4 and 101 steps), so word 4 is "new" with progress 4. The creation day
        // stays within 1 to 28 and is therefore valid in every month: word 30 gets
        // 2025-07-03T10:30:30.123Z.
        QJsonObject w{{"id", QStringLiteral("6650f1c2a9e4b%1").arg(i, 8, 10, QLatin1Char('0'))},
                      {"word", QStringLiteral("expression number %1").arg(i)},
                      {"translation", QStringLiteral("1) перевод %1, значение; 2) другое значение (разг.)").arg(i)},
                      {"description", QStringLiteral("An explanation of expression %1 in a sentence or two.").arg(i)},
                      {"status", statuses[i % 4]},
                      {"progress", i % 101},
                      {"tip", "starts with e"},
                      {"transcription", "ɪkˈspreʃn"},
                      {"example", QStringLiteral("This is an example sentence for expression %1.").arg(i)},
                      {"language", "en"},
                      {"translated_to", "ru"},
                      {"created_at", QStringLiteral("2025-%1-%2T10:%3:30.123Z")
                                         .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                         .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                         .arg(i % 60, 2, 10, QLatin1Char('0'))},
                      {"last_reviewed_at", "2025-04-01T10:20:30.123Z"},
                      {"review_stage", i % 6},
                      {"next_review_at", "2025-04-08T10:20:30.123Z"},
                      {"note_count", i % 3}};
        // Every third word, starting with the first, has no type key at all. Word 9 has none,
        // while word 8 gets types[1], "IDIOM".
        if (i % 3)
            w["type"] = types[i % 7];
        // Words 0, 5, 10 and so on come from a book. The page id keeps the full index while the
        // page number wraps at 300: word 305 has page_id p305 and page_num 5.
        if (i % 5 == 0)
            w["sources"] = QJsonArray{QJsonObject{{"kind", "book"}, {"book_id", "b1"}, {"book_title", "A Book"},
                                                  {"page_id", QStringLiteral("p%1").arg(i)}, {"page_num", i % 300}}};
        words.append(w);
    }
    return words;
}

// Starts each row from newWord() and overwrites its defaults. Rows are appended, so the table
// order is the list order, whereas words added later by requests go to the front.
void DemoWords::seed()
{
    for (const Seed &s : kSeeds) {
        QJsonObject w = newWord(QString::fromUtf8(s.word), QString::fromUtf8(s.translation));
        w["status"] = s.status;
        w["progress"] = s.progress;
        // The optional keys are set only when the row has a value, which matches update(), where
        // clearing such a text removes its key.
        if (s.type)
            w["type"] = s.type;
        if (s.transcription)
            w["transcription"] = QString::fromUtf8(s.transcription);
        if (s.example)
            w["example"] = QString::fromUtf8(s.example);
        w["created_at"] = isoDaysAgo(s.daysAgo);
        // The stage is one step per 20 points of progress, and the next review falls that many
        // days after the last one. For "resilient" (60 days, progress 100) the last review was 30
        // days ago, the stage is 5 and the next review was due 25 days ago. For "serendipity" (1
        // day, progress 40) integer division puts the last review at today and the next one 2 days
        // ahead.
        if (s.progress > 0) {
            w["last_reviewed_at"] = isoDaysAgo(s.daysAgo / 2);
            w["review_stage"] = s.progress / 20;
            w["next_review_at"] = isoDaysAgo(s.daysAgo / 2 - s.progress / 20);
        }
        if (s.notes > 0)
            w["note_count"] = s.notes;
        if (s.source)
            w["sources"] = QJsonArray{source(QString::fromLatin1(s.source))};
        m_words.append(w);
    }
}

// Only builds the object: the caller must put it into m_words and announce the change. It does not
// look for an existing word with the same term; quickAdd() and saveFromPage() do that before they
// call it. The counter only grows, so the id of a removed word is not given out again.
QJsonObject DemoWords::newWord(const QString &term, const QString &translation)
{
    return {{"id", QStringLiteral("w-%1").arg(++m_serial)},
            {"word", term},
            {"translation", translation},
            {"status", "new"},
            {"progress", 0},
            {"language", "en"},
            {"translated_to", "ru"},
            {"created_at", isoDaysAgo(0)},
            {"note_count", 0}};
}

// Puts the authorization check in front of a handler, so the handlers themselves need none. A
// refused request gets 401 before its handler runs and so changes no data. The handler is captured
// by value because it is called long after this function has returned.
void DemoWords::route(const QByteArray &method, const QString &path, Handler handler)
{
    m_demo.backend().handle(method, path, [this, handler](const RecordedRequest &r) {
        if (!m_demo.isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        return handler(r);
    });
}

// Register new endpoints through route() as well, or they will skip the authorization check.
// "/words/quick" and "/words/:id" fit the same shape of path, but they do not compete here because
// their methods differ.
void DemoWords::install()
{
    route("GET", "/words", [this](const RecordedRequest &r) { return list(r); });
    route("POST", "/words", [this](const RecordedRequest &r) { return create(r); });
    route("PUT", "/words/:id", [this](const RecordedRequest &r) { return update(r); });
    route("DELETE", "/words/:id", [this](const RecordedRequest &r) { return remove(r); });
    route("POST", "/words/quick", [this](const RecordedRequest &r) { return quickAdd(r); });
    route("POST", "/practice/:id", [this](const RecordedRequest &r) { return practice(r); });
    route("GET", "/vocabulary/search", [this](const RecordedRequest &r) { return searchVocabulary(r); });
    route("GET", "/vocabulary/random", [this](const RecordedRequest &r) { return randomVocabulary(r); });
    route("GET", "/search", [this](const RecordedRequest &r) { return search(r); });
    route("GET", "/search/recent", [this](const RecordedRequest &) { return Response::data(m_recent); });
    // Recent searches are no part of the word list, so changing them announces nothing.
    route("POST", "/search/recent", [this](const RecordedRequest &r) {
        const QString query = r.json().value("query").toString();
        if (query.isEmpty())
            return Response::error(400, QStringLiteral("query is required"));
        // Removes the earlier entry of the same query, so that a repeated search moves to the
        // front instead of appearing twice. It runs from the end because removeAt() shifts only
        // the entries already visited. The comparison is exact: "Big" and "big" are two entries.
        for (qsizetype i = m_recent.size() - 1; i >= 0; --i)
            if (m_recent.at(i).toObject().value("query").toString() == query)
                m_recent.removeAt(i);
        // A repeated query gets a new id, so the id of its old entry no longer works for a delete.
        m_recent.prepend(QJsonObject{{"id", QStringLiteral("r-%1").arg(++m_serial)}, {"query", query}});
        // The newest entries are at the front, so trimming from the end drops the oldest and keeps
        // ten.
        while (m_recent.size() > 10)
            m_recent.removeLast();
        return Response::data(QJsonObject{{"success", true}});
    });
    route("DELETE", "/search/recent", [this](const RecordedRequest &) {
        m_recent = {};
        return Response::empty();
    });
    route("DELETE", "/search/recent/:id", [this](const RecordedRequest &r) {
        for (qsizetype i = 0; i < m_recent.size(); ++i) {
            if (m_recent.at(i).toObject().value("id").toString() == r.params.value("id")) {
                m_recent.removeAt(i);
                return Response::empty();
            }
        }
        return Response::error(404, QStringLiteral("Not found"));
    });
}

// Returns -1 for an unknown id, which the handlers turn into a 404. The index holds only until
// m_words next changes, since adding a word at the front or removing one shifts the others.
int DemoWords::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_words.size(); ++i)
        if (m_words.at(i).toObject().value("id").toString() == id)
            return int(i);
    return -1;
}

// Ignores case, so "Big" finds "big". If several words share a term, the one nearest the front is
// found.
int DemoWords::indexOfTerm(const QString &term) const
{
    for (qsizetype i = 0; i < m_words.size(); ++i)
        if (m_words.at(i).toObject().value("word").toString().compare(term, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Falls back to a made-up text, so a quick-added word always has a translation. "run" is not in
// the dictionary and gets "перевод: run".
QString DemoWords::vocabularyTranslation(const QString &term) const
{
    for (const Entry &e : kVocabulary)
        if (term.compare(QString::fromUtf8(e.word), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(e.translation);
    return QStringLiteral("перевод: ") + term;
}

// Matches the whole term without regard to case and answers with the table's spelling, so "APPLE"
// returns "apple". The category key is present only when the row has one.
std::optional<QJsonObject> DemoWords::dictionaryEntry(const QString &term)
{
    for (const Entry &e : kVocabulary) {
        if (term.compare(QString::fromUtf8(e.word), Qt::CaseInsensitive) != 0)
            continue;
        QJsonObject entry{{"word", QString::fromUtf8(e.word)}, {"translation", QString::fromUtf8(e.translation)}};
        if (e.category)
            entry.insert("category", QString::fromLatin1(e.category));
        return entry;
    }
    return std::nullopt;
}

// The result is dereferenced unchecked because every term looked up comes from the same table and
// is therefore found.
QJsonArray DemoWords::dictionary()
{
    QJsonArray out;
    for (const Entry &e : kVocabulary)
        out.append(*dictionaryEntry(QString::fromUtf8(e.word)));
    return out;
}

// An existing word keeps its own translation and type; the arguments for these count only when the
// word is new. `existed` is written unconditionally, so it must not be null.
QJsonObject DemoWords::saveFromPage(const QString &term, const QString &translation, const std::optional<QString> &type,
                                    const QJsonObject &source, bool *existed)
{
    const int index = indexOfTerm(term);
    *existed = index >= 0;
    QJsonObject w = *existed ? m_words.at(index).toObject() : newWord(term, translation);
    if (!*existed && type)
        w["type"] = *type;
    // A word without sources yields an empty array here, so new and existing words take the same
    // path.
    QJsonArray sources = w.value("sources").toArray();
    // Pages are told apart by page_id alone. A source without that key, such as a "claude" one,
    // does not match a page that has an id, so the page is added beside it.
    const bool linked = std::any_of(sources.begin(), sources.end(), [&](const QJsonValue &s) {
        return s.toObject().value("page_id") == source.value("page_id");
    });
    if (!linked)
        sources.append(source);
    w["sources"] = sources;
    // An existing word stays at its place in the list; a new one goes to the front.
    if (*existed)
        m_words.replace(index, w);
    else
        m_words.prepend(w);
    m_demo.announceChange();
    return w;
}

Response DemoWords::list(const RecordedRequest &)
{
    // The check for an empty body covers the first request. With a list that is empty from the
    // start, both arrays would compare equal and the answer that was never filled in would be
    // returned.
    if (m_listAnswer.body.isEmpty() || m_listedWords != m_words) {
        m_listedWords = m_words;
        m_listAnswer = Response::data(m_words);
    }
    return m_listAnswer;
}

// Unlike update(), which returns the whole word, this answers with the new id only.
Response DemoWords::create(const RecordedRequest &r)
{
    const QJsonObject body = r.json();
    const QString term = body.value("word").toString().trimmed();
    // The term must hold more than white space. The translation must be a string, but it may be
    // empty.
    if (term.isEmpty() || !body.value("translation").isString())
        return Response::error(400, QStringLiteral("word and translation are required"));
    QJsonObject w = newWord(term, body.value("translation").toString());
    // These keys replace the defaults of newWord() or add to them. Other keys in the body, such as
    // an id, are ignored.
    for (const char *key : {"status", "progress", "description", "tip", "transcription", "example", "type", "origin"})
        if (body.contains(key))
            w[key] = body.value(key);
    m_words.prepend(w);
    m_demo.announceChange();
    return Response::data(QJsonObject{{"id", w.value("id")}});
}

// All checks come before the first edit, so a refused request leaves the word exactly as it was.
Response DemoWords::update(const RecordedRequest &r)
{
    const int index = indexOf(r.params.value("id"));
    if (index < 0)
        return Response::error(404, QStringLiteral("Word not found"));
    const QJsonObject body = r.json();
    static const QStringList statuses{"new", "learning", "learned", "postponed"};
    // A status that is not a string reads as an empty text, which is not in the list, and is
    // refused too.
    if (body.contains("status") && !statuses.contains(body.value("status").toString()))
        return Response::error(400, QStringLiteral("Invalid status"));
    if (body.contains("progress")) {
        // A value that is not a number becomes -1 and fails the range check. Fractions fail the
        // last test: 55.5 differs from int(55.5), which is 55. The range is tested first, so the
        // conversion to int only sees values from 0 to 100.
        const double p = body.value("progress").toDouble(-1);
        if (p < 0 || p > 100 || p != int(p))
            return Response::error(400, QStringLiteral("Invalid progress"));
    }
    QJsonObject w = m_words.at(index).toObject();
    // Absent keys stay as they are; "" clears an optional text.
    for (const char *key : {"word", "translation", "status", "progress", "language"})
        if (body.contains(key))
            w[key] = body.value(key);
    // The request spells this key in camel case, while the stored word uses an underscore.
    if (body.contains("translatedTo"))
        w["translated_to"] = body.value("translatedTo");
    for (const char *key : {"description", "tip", "transcription", "example", "type", "origin"}) {
        if (!body.contains(key))
            continue;
        // toString() gives an empty text for null as well, so null clears the key just like "".
        if (body.value(key).toString().isEmpty())
            w.remove(key);
        else
            w[key] = body.value(key);
    }
    // The object taken from the array is a copy, so the edits take effect only with this
    // assignment.
    m_words[index] = w;
    m_demo.announceChange();
    return Response::data(w);
}

Response DemoWords::remove(const RecordedRequest &r)
{
    const int index = indexOf(r.params.value("id"));
    if (index < 0)
        return Response::error(404, QStringLiteral("Word not found"));
    m_words.removeAt(index);
    m_demo.announceChange();
    return Response::empty();
}

// The order of the checks decides the answer: irregular forms first, then words already in the
// list, then the language test, and only then a new word. The status key tells the caller which
// case it was.
Response DemoWords::quickAdd(const RecordedRequest &r)
{
    const QJsonObject body = r.json();
    // Also collapses inner white space, so "  give   up " is looked up as "give up" and does not
    // create a second word.
    const QString term = body.value("word").toString().simplified();
    if (term.isEmpty())
        return Response::error(400, QStringLiteral("word is required"));
    // A few irregular forms are saved as their base form, and the answer names the form sent.
    static const QHash<QString, QString> baseForms{{"ran", "run"}, {"went", "go"}, {"mice", "mouse"}};
    // The lookup uses lower case, but `from` returns the form as it was sent: "Ran" saves or finds
    // "run" and answers with from "Ran".
    if (const auto base = baseForms.constFind(term.toLower()); base != baseForms.constEnd()) {
        if (const int index = indexOfTerm(*base); index >= 0)
            return Response::data(QJsonObject{{"status", "exists"}, {"word", m_words.at(index)}, {"from", term}});
        QJsonObject w = newWord(*base, vocabularyTranslation(*base));
        m_words.prepend(w);
        m_demo.announceChange();
        return Response::data(QJsonObject{{"status", "saved"}, {"word", w}, {"from", term}});
    }
    // Checked before the language test, so a term already in the list is reported as "exists"
    // whatever script it is written in.
    if (const int index = indexOfTerm(term); index >= 0)
        return Response::data(QJsonObject{{"status", "exists"}, {"word", m_words.at(index)}});
    if (!isEnglishText(term)) {
        QJsonArray suggestions;
        for (int i = 0; i < 3; ++i) {
            // The upper bound is exclusive, so the index stays inside the table. The three picks
            // are independent, and the same word can come up twice.
            const Entry &e = kVocabulary[QRandomGenerator::global()->bounded(int(std::size(kVocabulary)))];
            suggestions.append(QJsonObject{{"word", QString::fromUtf8(e.word)}, {"translation", QString::fromUtf8(e.translation)}});
        }
        return Response::data(QJsonObject{{"status", "not_english"}, {"suggestions", suggestions}});
    }
    // The term is stored in lower case, but the fallback translation keeps the case typed: "Paris"
    // is saved as "paris" with "перевод: Paris".
    QJsonObject w = newWord(term.toLower(), vocabularyTranslation(term));
    const QJsonObject from = body.value("source").toObject();
    // Only a book source is recorded. It has no page_id, so a later saveFromPage() for this word
    // adds the page as a further source.
    if (from.value("kind").toString() == QLatin1String("book"))
        w["sources"] = QJsonArray{QJsonObject{{"kind", "book"}, {"book_id", from.value("bookId")}, {"book_title", "Demo book"}}};
    m_words.prepend(w);
    m_demo.announceChange();
    return Response::data(QJsonObject{{"status", "saved"}, {"word", w}});
}

// Applies one exercise result to progress, stage, status and review dates. Any outcome other than
// "correct" counts as a miss.
Response DemoWords::practice(const RecordedRequest &r)
{
    const int index = indexOf(r.params.value("id"));
    if (index < 0)
        return Response::error(404, QStringLiteral("Word not found"));
    const QJsonObject body = r.json();
    if (!body.value("exercise").isString() || !body.value("outcome").isString())
        return Response::error(400, QStringLiteral("exercise and outcome are required"));
    QJsonObject w = m_words.at(index).toObject();
    const int before = w.value("progress").toInt();
    const bool correct = body.value("outcome").toString() == QLatin1String("correct");
    // The reported gain is the change after clamping, not the nominal step: 95 with a correct
    // answer gives 100 and a gain of 5, while 3 with a miss gives 0 and a gain of -3.
    const int after = std::clamp(before + (correct ? 10 : -5), 0, 100);
    // A miss leaves the stage where it is and does not set it back.
    const int stage = w.value("review_stage").toInt() + (correct ? 1 : 0);
    QString event = QStringLiteral("reviewed");
    // Reaching 100 is tested first, so a new word at 95 becomes "learned" directly and not
    // "learning". A learned word that drops to 95 after a miss keeps its status. A postponed word
    // also keeps its status until it reaches 100, and its correct answers report "scheduled".
    if (after >= 100 && w.value("status").toString() != QLatin1String("learned")) {
        w["status"] = "learned";
        event = QStringLiteral("mastered");
    } else if (w.value("status").toString() == QLatin1String("new") && correct) {
        w["status"] = "learning";
        event = QStringLiteral("promoted");
    } else if (correct) {
        event = QStringLiteral("scheduled");
    }
    w["progress"] = after;
    w["review_stage"] = stage;
    w["last_reviewed_at"] = isoDaysAgo(0);
    // The minus sign turns days ago into days ahead. The minimum of one keeps a word at stage 0
    // from being due again at once; stage 3 means three days.
    w["next_review_at"] = isoDaysAgo(-std::max(1, stage));
    m_words[index] = w;
    m_demo.announceChange();
    return Response::data(QJsonObject{{"word", w}, {"gain", after - before}, {"event", event}});
}

Response DemoWords::searchVocabulary(const RecordedRequest &r)
{
    const QString q = r.query.value("q").trimmed();
    QJsonArray hits;
    // Every string contains the empty one, so without this check a blank query would return the
    // whole dictionary.
    if (q.isEmpty())
        return Response::data(hits);
    for (const Entry &e : kVocabulary) {
        const QString word = QString::fromUtf8(e.word);
        if (word.contains(q, Qt::CaseInsensitive))
            hits.append(QJsonObject{{"word", word}, {"translation", QString::fromUtf8(e.translation)}});
    }
    return Response::data(hits);
}

// Shuffles pointers to the constant rows and takes the first ones, so one answer never repeats a
// word.
Response DemoWords::randomVocabulary(const RecordedRequest &r)
{
    QList<const Entry *> entries;
    for (const Entry &e : kVocabulary)
        entries.append(&e);
    std::shuffle(entries.begin(), entries.end(), *QRandomGenerator::global());
    // Without a limit, 20 words are returned. A limit that is negative or not a number gives an
    // empty list, and one above the table size gives the whole table in random order.
    const int limit = std::clamp(r.query.value("limit", "20").toInt(), 0, int(entries.size()));
    QJsonArray hits;
    for (int i = 0; i < limit; ++i)
        hits.append(QJsonObject{{"word", QString::fromUtf8(entries[i]->word)},
                                {"translation", QString::fromUtf8(entries[i]->translation)}});
    return Response::data(hits);
}

// Lists matching words of the account first, then matching dictionary rows. A term found in both
// appears twice, and `source` tells the two hits apart.
Response DemoWords::search(const RecordedRequest &r)
{
    const QString q = r.query.value("q").trimmed();
    QJsonArray hits;
    if (q.isEmpty())
        return Response::data(hits);
    // A non-const loop would detach m_words from the copy that list() keeps, which would duplicate
    // the data and make its next comparison go through the words.
    for (const QJsonValue &v : std::as_const(m_words)) {
        const QJsonObject w = v.toObject();
        if (!w.value("word").toString().contains(q, Qt::CaseInsensitive))
            continue;
        QJsonObject hit{{"term", w.value("word")}, {"translation", w.value("translation")},
                        {"source", "my_words"}, {"existing_word_id", w.value("id")}};
        if (w.contains("type"))
            hit["category"] = w.value("type");
        hits.append(hit);
    }
    for (const Entry &e : kVocabulary) {
        const QString word = QString::fromUtf8(e.word);
        if (!word.contains(q, Qt::CaseInsensitive))
            continue;
        QJsonObject hit{{"term", word}, {"translation", QString::fromUtf8(e.translation)}, {"source", "dictionary"}};
        if (e.category)
            hit["category"] = e.category;
        // Links a dictionary hit to the account's own word with the same term, so a client can
        // tell that it is already saved. "serendipity" from the seed list gets this id on its
        // dictionary hit.
        if (const int index = indexOfTerm(word); index >= 0)
            hit["existing_word_id"] = m_words.at(index).toObject().value("id");
        hits.append(hit);
    }
    return Response::data(hits);
}

} // namespace vesk::test
