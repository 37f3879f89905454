/*
 * Checks the rules for adding a word as plain functions, without a back end or an event loop. Each
 * test runs once per row of the table in its _data function, and the tests share no state.
 * Together they follow a text on its way: clean() strips and joins it, isAccepted() judges the
 * cleaned text, and messages::outcome() turns the answer for it into a status of a kind and a
 * text.
 */
#include "addword/AddWordRules.h"

#include <QTest>

using namespace vesk;
using namespace vesk::addword;

// Cleaning and accepting a text from another program, and the messages for each answer.
class TstAddWordRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows pin two rules. At the ends, everything that isn't part of the word goes; inside, a
    // run of white space or control characters becomes one space, while punctuation and symbols
    // stay.
    void cleaning_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        QTest::addRow("spaces and a comma") << "  Hello,  " << "Hello";
        QTest::addRow("line break inside") << "take\noff" << "take off";
        QTest::addRow("tabs and no-break spaces") << "look\t\u00a0 up" << "look up";
        // Several kinds of marks are nested here, so stripping has to go on until a letter is
        // reached: closing quote, comma, then bracket.
        QTest::addRow("quotes and brackets") << "“(hello),”" << "hello";
        QTest::addRow("abbreviation keeps inner dots") << "U.S." << "U.S";
        QTest::addRow("hashtag") << "#hashtag" << "hashtag";
        QTest::addRow("hyphen inside") << "well-known" << "well-known";
        QTest::addRow("apostrophe inside") << "don't" << "don't";
        // The thumb is followed by a skin tone, a code point of its own that has to go with it.
        QTest::addRow("emoji at the ends") << "🙂 smile 👍🏽" << "smile";
        QTest::addRow("emoji sequence with joiner") << "cat 🐈‍⬛" << "cat";
        QTest::addRow("only punctuation") << "!!!" << "";
        QTest::addRow("only emoji") << "🙂" << "";
        QTest::addRow("symbols inside stay") << "$5 & up" << "5 & up";
        QTest::addRow("empty") << "" << "";
        QTest::addRow("control characters only") << "\x01\x02" << "";
        QTest::addRow("zero-width spaces only") << "\u200B\u200B" << "";
        // Built from a QChar because a string literal can't name a surrogate on its own.
        QTest::addRow("a lone surrogate") << QString(QChar(0xD800)) << "";
        QTest::addRow("bidi overrides around a word") << "\u202Ehello\u202C" << "hello";
        QTest::addRow("private-use marks around a word") << "\uE000 go\uF8FF" << "go";
        // Three characters in a row still give a single space.
        QTest::addRow("controls and format characters inside") << "take\x01\x7f\u200Boff" << "take off";
        QTest::addRow("a lone surrogate inside") << QString("go") + QChar(0xDC00) + QString("on") << "go on";
        // Unlike the zero-width space above, a soft hyphen vanishes without leaving a space, or
        // the word would fall apart into "infor mation".
        QTest::addRow("soft hyphen inside") << "infor\u00ADmation" << "information";
        // The joiner is a format character too, but turning it into a space would split one emoji
        // into two.
        QTest::addRow("emoji joiner inside stays") << "I 👩‍💻 code" << "I 👩‍💻 code";
    }
    void cleaning()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(clean(text), cleaned);
    }

    // The limits, tested on both sides: at least 2 and at most 60 graphemes, and at most 5 words.
    void acceptance_data()
    {
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<bool>("accepted");
        // Two code points that make one grapheme. Repeated 60 times it is 120 QChars long and
        // still accepted, so a count by QString::size() would fail here.
        const QString accented = QString("e\u0301");
        QTest::addRow("one letter") << "a" << false;
        QTest::addRow("empty") << "" << false;
        QTest::addRow("two letters") << "go" << true;
        QTest::addRow("five words") << "one two three four five" << true;
        QTest::addRow("six words") << "one two three four five six" << false;
        QTest::addRow("60 graphemes with combining accents") << accented.repeated(60) << true;
        QTest::addRow("61 graphemes") << accented.repeated(61) << false;
        // Two QChars but one grapheme, so it is refused just like the single "a".
        QTest::addRow("a letter with its accent counts once") << QString("e\u0301") << false;
    }
    void acceptance()
    {
        QFETCH(QString, cleaned);
        QFETCH(bool, accepted);
        QCOMPARE(isAccepted(cleaned), accepted);
    }

    // The columns are plain strings, so a missing value needs a marker. For "from" it can't be "",
    // because an empty "from" is a case of its own below.
    void outcomes_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("word");  // "" : none
        QTest::addColumn<QString>("from");  // "-" : none
        QTest::addColumn<QStringList>("suggestions");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addRow("saved") << "saved" << "hello" << "-" << QStringList{} << int(StatusKind::Done) << "Added “hello”";
        QTest::addRow("saved as base form") << "saved" << "go" << "went" << QStringList{} << int(StatusKind::Done)
                                            << "Added “go” (base form of “went”)";
        QTest::addRow("exists as base form") << "exists" << "run" << "ran" << QStringList{} << int(StatusKind::Done)
                                             << "“run” (base form of “ran”) is already in your words";
        // That "from" is there decides the wording, not what it contains.
        QTest::addRow("empty from still named") << "saved" << "run" << "" << QStringList{} << int(StatusKind::Done)
                                                << "Added “run” (base form of “”)";
        // Only the first three of the five suggestions are named.
        QTest::addRow("not English, five suggestions")
            << "not_english" << "" << "-" << QStringList{"a", "b", "c", "d", "e"} << int(StatusKind::Warning)
            << "Not English. Did you mean: a, b, c?";
        QTest::addRow("not English, none") << "not_english" << "" << "-" << QStringList{} << int(StatusKind::Warning)
                                           << "“xyz” isn't an English word";
        QTest::addRow("no word in the answer") << "saved" << "" << "-" << QStringList{} << int(StatusKind::Warning)
                                               << "Couldn't add “xyz”. Try again.";
    }
    void outcomes()
    {
        QFETCH(QString, status);
        QFETCH(QString, word);
        QFETCH(QString, from);
        QFETCH(QStringList, suggestions);
        QFETCH(int, kind);
        QFETCH(QString, text);
        words::QuickAddResult r;
        r.status = status;
        if (!word.isEmpty()) {
            words::Word w;
            w.id = "w1";
            w.word = word;
            r.word = w;
        }
        // For a marker the field is left as constructed, so these rows test an answer without it
        // rather than one with an empty value.
        if (from != "-")
            r.from = from;
        if (!suggestions.isEmpty()) {
            QList<words::VocabHit> hits;
            for (const QString &s : suggestions)
                hits.append({s, "t"});
            r.suggestions = hits;
        }
        // "xyz" is the text that was asked for; it turns up in the messages that have no saved
        // word or suggestion to name.
        const Status got = messages::outcome(r, "xyz");
        QCOMPARE(int(got.kind), kind);
        QCOMPARE(got.text, text);
    }
};

// No application object is created; the functions tested here need none.
QTEST_APPLESS_MAIN(TstAddWordRules)
#include "tst_addwordrules.moc"
