/*
 * Cards, translations and tutor replies are all computed from fixed text, with the kKnown table
 * supplying the rich answers and templates covering the rest. Chats are the only state. openChat()
 * maps a term to a chat id and stores a record made from card(), and messages() and sendMessage()
 * then work on that id, so a chat has to be opened before either can find it. install() registers
 * the routes, and each of them checks the sign-in before doing anything else.
 */
#include "demo/DemoWordCards.h"

#include <QRegularExpression>

namespace vesk::test {

namespace {

using namespace std::chrono_literals;

// Plain C strings let the table be constexpr. The text is UTF-8, so readers must convert it with
// QString::fromUtf8; a Latin-1 conversion would garble the phonetics and the Russian.
struct Known
{
    // Must be lower case, because known() lower-cases the term before comparing and would never
    // match a capital here.
    const char *word;
    const char *us;
    const char *uk;
    const char *pos;
    const char *level;
    const char *definition;
    const char *translations; // "; "-separated
    // Two pairs of an English sentence and its Russian translation, with the term between ** marks
    // in the English one. card() reads both pairs, so an entry with only one would show an empty
    // second example.
    const char *examples[2][2];
    const char *synonyms;     // ", "-separated
    const char *memoryTip;
};

constexpr Known kKnown[] = {
    {"run", "rʌn", "rʌn", "verb", "A1", "To move quickly on your feet; also to manage something.", "бежать; управлять",
     {{"I **run** every morning before work.", "Я бегаю каждое утро перед работой."},
      {"She **runs** a small bakery in town.", "Она управляет небольшой пекарней в городе."}},
     "sprint, dash, manage", "Picture a clock that “runs” — it keeps going without stopping."},
    {"serendipity", "ˌserənˈdɪpəti", "ˌserənˈdɪpɪti", "noun", "C1", "Finding something good without looking for it.",
     "счастливая случайность; интуитивная прозорливость",
     {{"Meeting her in that tiny café was pure **serendipity**.", "Встреча с ней в том крошечном кафе была чистой случайностью."},
      {"Many discoveries in science happen by **serendipity**.", "Многие научные открытия происходят случайно."}},
     "chance, luck, fluke", "Serendip is an old name for Sri Lanka: three princes there kept finding lucky things."},
    {"resilient", "rɪˈzɪliənt", "rɪˈzɪlɪənt", "adjective", "B2", "Able to recover quickly from difficulties.",
     "стойкий; жизнестойкий",
     {{"Children are often remarkably **resilient**.", "Дети часто удивительно стойкие."},
      {"We need a more **resilient** supply chain.", "Нам нужна более устойчивая цепочка поставок."}},
     "tough, hardy, adaptable", "A rubber ball is resilient: it bounces back."},
};

// Matches the whole term, ignoring case and outer spaces: " Run " finds "run", but "runs" finds
// nothing. The result points into the static table, so it stays valid and callers must not delete
// it; a term outside the table gives nullptr.
const Known *known(const QString &term)
{
    const QString key = term.trimmed().toLower();
    for (const Known &k : kKnown)
        if (key == QLatin1String(k.word))
            return &k;
    return nullptr;
}

// The separator is matched exactly, space included: "sprint, dash, manage" split on ", " gives
// three clean parts, whereas splitting on "," would leave a leading space on the last two.
QJsonArray list(const char *joined, const char *separator)
{
    QJsonArray out;
    for (const QString &part : QString::fromUtf8(joined).split(QString::fromLatin1(separator)))
        out.append(part);
    return out;
}

// The dictionary of translations the demo knows beyond the card words.
QString translationOf(const QString &word)
{
    // Only the first of a card's translations is used, so "run" gives "бежать" and not
    // "управлять".
    if (const Known *k = known(word))
        return QString::fromUtf8(k->translations).split(QStringLiteral("; ")).first();
    static const QHash<QString, QString> words{
        {"exercise", "упражнение"}, {"faster", "быстрее"}, {"morning", "утро"}, {"bakery", "пекарня"},
        {"jog", "бегать трусцой"}, {"sprint", "спринт"}, {"dash", "рывок"}, {"manage", "управлять"},
        {"discovery", "открытие"}, {"luck", "удача"}, {"tough", "крепкий"}, {"recover", "восстанавливаться"},
    };
    // A word in neither table still gets a visible answer: "cat" becomes "перевод «cat»".
    return words.value(word.toLower(), QStringLiteral("перевод «%1»").arg(word));
}

bool isEnglishWord(const QString &text)
{
    // Allows 1 to 60 characters, starting with a Latin letter and going on with letters,
    // apostrophes, spaces or hyphens. "don't" and "give up" pass; "42", "café" and an empty text
    // fail. Outer spaces matter at the start, so callers trim first.
    static const QRegularExpression english(QStringLiteral("^[A-Za-z][A-Za-z' -]{0,59}$"));
    return english.match(text).hasMatch();
}

} // namespace

DemoWordCards::DemoWordCards(DemoBackend &demo)
    : QObject(&demo)
    , m_demo(demo)
{
    install();
}

QJsonObject DemoWordCards::card(const QString &term)
{
    const QString word = term.trimmed();
    if (const Known *k = known(word)) {
        QJsonArray examples;
        for (const auto &e : k->examples)
            examples.append(QJsonObject{{"text", QString::fromUtf8(e[0])}, {"translation", QString::fromUtf8(e[1])}});
        QJsonArray synonyms;
        for (const QJsonValue &s : list(k->synonyms, ", "))
            synonyms.append(QJsonObject{{"word", s}});
        // The word comes from the table, not from the request, so asking for "RUN" gives a card
        // headed "run".
        return {
            {"word", QString::fromUtf8(k->word)},
            {"pronunciation_us", QString::fromUtf8(k->us)},
            {"pronunciation_uk", QString::fromUtf8(k->uk)},
            {"short_definition", QString::fromUtf8(k->definition)},
            {"examples", examples},
            {"extras", QJsonObject{{"part_of_speech", QString::fromUtf8(k->pos)},
                                   {"cefr_level", QString::fromUtf8(k->level)},
                                   {"frequency", "common"},
                                   {"register", "neutral"},
                                   {"translations", list(k->translations, "; ")},
                                   {"synonyms", synonyms},
                                   {"memory_tip", QString::fromUtf8(k->memoryTip)}}},
        };
    }
    // The plain card has no pronunciations, and its examples come in two shapes: a bare string,
    // then an object with text but no translation. The word keeps the capitals it was sent with.
    return {
        {"word", word},
        {"short_definition", QStringLiteral("An English word or expression: “%1”.").arg(word)},
        {"examples", QJsonArray{QStringLiteral("I came across “**%1**” in a book yesterday.").arg(word),
                                QJsonObject{{"text", QStringLiteral("Can you use **%1** in a sentence?").arg(word)}}}},
        {"extras", QJsonObject{{"translations", QJsonArray{translationOf(word)}}}},
    };
}

QString DemoWordCards::reply(const QString &term, const QString &question)
{
    // The tests run from top to bottom and the first match wins, so "a simple dialog" gets the
    // dialogue and not the simple explanation. The Russian keys are stems, so "ошиб" catches both
    // "ошибка" and "ошибки".
    const QString q = question.toLower();
    if (q.contains("dialog") || q.contains("диалог"))
        return QStringLiteral("— Did you **%1** into anyone at the party?\n— Yes, an old friend! We talked for hours.").arg(term);
    if (q.contains("mistake") || q.contains("ошиб"))
        return QStringLiteral("A common mistake is translating “%1” word for word. Learn it in a phrase instead, "
                              "and check which preposition follows it.").arg(term);
    if (q.contains("remember") || q.contains("запомн") || q.contains("memorable"))
        return QStringLiteral("Make a picture in your head: connect “%1” to something you saw today, "
                              "and say the word aloud three times.").arg(term);
    if (q.contains("simple") || q.contains("просто"))
        return QStringLiteral("“%1” in very simple words: it is what you say when you mean exactly this idea. "
                              "Try it in a short sentence about your day!").arg(term);
    return QStringLiteral("Good question! “**%1**” is used mostly in everyday English. "
                          "Here is one more example: *I like the word %1.* Would you like a short exercise?").arg(term);
}

void DemoWordCards::install()
{
    FakeBackend &b = m_demo.backend();
    // Wraps a member function in the sign-in check. The inner lambda copies this and the member
    // pointer, so it stays usable after install() has returned.
    auto guarded = [this](Response (DemoWordCards::*handler)(const RecordedRequest &)) {
        return [this, handler](const RecordedRequest &r) {
            if (!m_demo.isAuthorized(r))
                return Response::error(401, QStringLiteral("Unauthorized"));
            return (this->*handler)(r);
        };
    };
    b.handle("POST", "/word-chats", guarded(&DemoWordCards::openChat));
    b.handle("GET", "/word-chats/:id/messages", guarded(&DemoWordCards::messages));
    b.handle("POST", "/word-chats/:id/messages", guarded(&DemoWordCards::sendMessage));
    b.handle("POST", "/vocabulary/translate", guarded(&DemoWordCards::translate));
    b.handle("POST", "/word-cards", [this](const RecordedRequest &r) {
        if (!m_demo.isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        const QString word = r.json().value("word").toString();
        // Text that isn't an English word is answered with null data and not with an error, here
        // and in the lookup route below.
        if (!isEnglishWord(word.trimmed()))
            return Response::data(QJsonValue::Null);
        return Response::data(card(word)).withDelay(300ms);
    });
    b.handle("GET", "/word-cards/lookup", [this](const RecordedRequest &r) {
        if (!m_demo.isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        const QString word = r.query.value("q");
        return isEnglishWord(word.trimmed()) ? Response::data(card(word)) : Response::data(QJsonValue::Null);
    });
}

Response DemoWordCards::openChat(const RecordedRequest &r)
{
    const QString term = r.json().value("word").toString();
    if (term.trimmed().isEmpty())
        return Response::error(400, QStringLiteral("word is required"));
    // Chats are keyed by the trimmed, lower-cased term, so "Run" and " run " share one chat.
    const QString key = term.trimmed().toLower();
    QString id = m_chatByTerm.value(key);
    if (id.isEmpty()) {
        // The serial is raised before use, so the first chat is "chat-1". An id is never empty,
        // which is why an empty lookup result can stand for "no chat yet".
        id = QStringLiteral("chat-%1").arg(++m_serial);
        m_chatByTerm.insert(key, id);
        QJsonObject record = card(term);
        record.insert("id", id);
        // Has to come after card(), whose word may be the table's lower-case spelling; this puts
        // back the spelling the chat was opened with.
        record.insert("word", term.trimmed());
        record.insert("language", "English");
        record.insert("language_code", "en-US");
        record.insert("native_language_code", m_demo.user().value("native_lang_code"));
        record.insert("explain_like_child", QStringLiteral("“%1” is a word you can use when you talk with friends.").arg(term.trimmed()));
        record.insert("related_words", QJsonArray{QJsonObject{{"word", QString(term.trimmed() + "s")}, {"pos", "plural"}}});
        // The greeting takes index 0 in the chat, and sendMessage() numbers the later messages
        // from the array's size.
        QJsonArray greeting{QJsonObject{{"id", QString(id + "-m0")}, {"role", "assistant"},
                                        {"content", QStringLiteral("Hi! Ask me anything about “%1”: meanings, usage or examples.").arg(term.trimmed())}}};
        m_chats.insert(id, Chat{record, greeting});
        // A new chat takes a while to write, as the real one does.
        return Response::data(record).withDelay(2500ms);
    }
    // Reopening returns the stored record unchanged, so the spelling of the first opening stays
    // even if the term now comes with other capitals.
    return Response::data(m_chats.value(id).record).withDelay(400ms);
}

Response DemoWordCards::messages(const RecordedRequest &r)
{
    const auto it = m_chats.constFind(r.params.value("id"));
    if (it == m_chats.cend())
        return Response::error(404, QStringLiteral("Chat not found"));
    return Response::data(it->messages);
}

Response DemoWordCards::sendMessage(const RecordedRequest &r)
{
    // The non-const find() gives access to the stored chat itself, so the appends below change it;
    // value() would return a copy and lose them.
    auto it = m_chats.find(r.params.value("id"));
    if (it == m_chats.end())
        return Response::error(404, QStringLiteral("Chat not found"));
    const QString message = r.json().value("message").toString().trimmed();
    if (message.isEmpty())
        return Response::error(400, QStringLiteral("message is required"));
    const QString term = it->record.value("word").toString();
    // Messages are only ever appended, so the size is the next free index: with just the greeting
    // stored n is 1, the question becomes "chat-1-m1" and the answer "chat-1-m2".
    const int n = int(it->messages.size());
    it->messages.append(QJsonObject{{"id", QStringLiteral("%1-m%2").arg(it.key()).arg(n)}, {"role", "user"}, {"content", message}});
    const QJsonObject answer{{"id", QStringLiteral("%1-m%2").arg(it.key()).arg(n + 1)}, {"role", "assistant"},
                             {"content", reply(term, message)}};
    it->messages.append(answer);
    // Only the tutor's answer is sent back; the user's message is stored too and shows up when the
    // messages are fetched.
    return Response::data(answer).withDelay(1200ms);
}

Response DemoWordCards::translate(const RecordedRequest &r)
{
    const QString word = r.json().value("word").toString().trimmed();
    if (word.isEmpty())
        return Response::error(400, QStringLiteral("word is required"));
    // Picked forms are saved as their base form, as the real dictionary does for simple plurals.
    QString base = word.toLower();
    // The "s" is dropped only when the rest is in the card table: "runs" becomes "run", but
    // "mornings" stays because "morning" is only in the translation dictionary. The endsWith("ss")
    // test leaves words like "class" alone.
    if (base.endsWith("s") && !base.endsWith("ss") && base.size() > 3 && known(base.chopped(1)))
        base.chop(1);
    // The language is judged from the picked text with only two outcomes: "en" when it fits the
    // English pattern, otherwise "ru".
    return Response::data(QJsonObject{{"word", base}, {"translation", translationOf(base)},
                                      {"detected_lang", isEnglishWord(word) ? "en" : "ru"}});
}

} // namespace vesk::test
