/*
 * Checks how a page's text is cut into word, text and expression segments, which segments may be
 * looked up, and how words and terms are normalised. Each row of the main table pairs a text and
 * stored terms with the expected segments, written out as strings: kind, quoted text, start offset
 * and, for an expression, the matched term in brackets. The test over that table then checks what
 * the strings leave out: ids, empty segments and the joined text. The other tests call the helpers
 * directly, and the tests share no state.
 */
#include "ReaderFixture.h"

#include "core/text/Text.h"

#include <QTest>

using namespace vesk;
using namespace vesk::reader;
using namespace vesk::reader::test;

using Items = QList<books::BookVocabItem>;

class TstSegmentation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void segments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Items>("items");
        // The number after @ counts QString's UTF-16 units, so an offset is the previous offset
        // plus the previous segment's length: 'Hello' has 5 units, so ', ' starts at 5 and 'world'
        // at 7.
        QTest::addColumn<QStringList>("segments");
        QTest::addRow("empty text, with items") << "" << Items{item("x")} << QStringList{};
        QTest::addRow("words and text") << "Hello, world!" << Items{}
                                        << QStringList{"word 'Hello' @0", "text ', ' @5", "word 'world' @7", "text '!' @12"};
        // The shorter term is listed first, so list order must not decide. The page has two spaces
        // where the term has one: the segment keeps the page's 9 characters (5 to 14), the
        // brackets the stored form.
        QTest::addRow("longest term wins, spaces kept")
            << "They take  off now" << Items{item("take"), item("take off")}
            << QStringList{"word 'They' @0", "text ' ' @4", "expr 'take  off' @5 [take off]", "text ' ' @14",
                           "word 'now' @15"};
        QTest::addRow("shorter term elsewhere") << "take it" << Items{item("take off"), item("take")}
                                                << QStringList{"expr 'take' @0 [take]", "text ' ' @4", "word 'it' @5"};
        QTest::addRow("any case, stored term") << "Take Off!" << Items{item("take off")}
                                               << QStringList{"expr 'Take Off' @0 [take off]", "text '!' @8"};
        QTest::addRow("across a line break") << "take\noff" << Items{item("take off")}
                                             << QStringList{"expr 'take\noff' @0 [take off]"};
        QTest::addRow("no match inside a word") << "intake" << Items{item("take")} << QStringList{"word 'intake' @0"};
        // A full stop and a space are both non-word characters, so no \b lies between them.
        // Demanding a boundary after the term would lose this match.
        QTest::addRow("no boundary after a full stop") << "e.g. x" << Items{item("e.g.")}
                                                       << QStringList{"expr 'e.g.' @0 [e.g.]", "text ' ' @4", "word 'x' @5"};
        QTest::addRow("hyphens alone") << "--" << Items{} << QStringList{"text '--' @0"};
        QTest::addRow("digits") << "abc123" << Items{} << QStringList{"word 'abc' @0", "text '123' @3"};
        // U+2019 splits the word, while the ASCII apostrophe in the next row keeps it whole.
        QTest::addRow("typographic apostrophe") << QString::fromUtf8("don’t") << Items{}
                                                << QStringList{"word 'don' @0", QString::fromUtf8("text '’' @3"), "word 't' @4"};
        QTest::addRow("ascii apostrophe joins") << "don't" << Items{} << QStringList{"word 'don't' @0"};
        // The emoji is a surrogate pair: 2 units and a space put 'hi' at 3.
        QTest::addRow("emoji counts two") << QString::fromUtf8("😀 hi") << Items{}
                                          << QStringList{QString::fromUtf8("text '😀 ' @0"), "word 'hi' @3"};
        // The bold A and the emoji are both surrogate pairs, so a letter has to be recognised from
        // the whole code point. The word is 1 + 2 + 1 = 4 units long.
        QTest::addRow("letter outside the basic plane") << QString::fromUtf8("x𝐀y 😀")
                                                        << Items{}
                                                        << QStringList{QString::fromUtf8("word 'x𝐀y' @0"),
                                                                       QString::fromUtf8("text ' 😀' @4")};
        // An empty pattern matches at every position, so blank and empty terms have to go before
        // the matching.
        QTest::addRow("blank term dropped") << "a b" << Items{item("  ")}
                                            << QStringList{"word 'a' @0", "text ' ' @1", "word 'b' @2"};
        QTest::addRow("empty term dropped") << "a b" << Items{item("")}
                                            << QStringList{"word 'a' @0", "text ' ' @1", "word 'b' @2"};
        QTest::addRow("regex characters are literal") << "C++ (yes)" << Items{item("C++"), item("(yes)")}
                                                      << QStringList{"expr 'C++' @0 [C++]", "text ' ' @3", "expr '(yes)' @4 [(yes)]"};
        // OCR keeps a book's line-end hyphens: the halves are one word, the text as it stands.
        QTest::addRow("hyphenated at a line end") << "an exam-\nple here" << Items{}
                                                  << QStringList{"word 'an' @0", "text ' ' @2", "word 'exam-\nple' @3",
                                                                 "text ' ' @12", "word 'here' @13"};
        // The blanks, the CRLF and the indent stay in the segment: 5 + 1 + 2 + 2 + 4 = 14 units,
        // where the comma starts.
        QTest::addRow("line-end hyphen, blanks and CRLF") << "exam- \r\n  ples," << Items{}
                                                          << QStringList{"word 'exam- \r\n  ples' @0", "text ',' @14"};
        QTest::addRow("line-end hyphen twice") << "su-\nper-\nb" << Items{} << QStringList{"word 'su-\nper-\nb' @0"};
        // Before a capital the hyphen counts as the word's own, so the halves stay apart and the
        // first keeps it.
        QTest::addRow("hyphen before a capital") << "New-\nYork" << Items{}
                                                 << QStringList{"word 'New-' @0", "text '\n' @4", "word 'York' @5"};
        QTest::addRow("hyphen before a blank line") << "exam-\n\nple" << Items{}
                                                    << QStringList{"word 'exam-' @0", "text '\n\n' @5", "word 'ple' @7"};
        QTest::addRow("dash between spaces") << "one -\ntwo" << Items{}
                                             << QStringList{"word 'one' @0", "text ' ' @3", "text '-' @4", "text '\n' @5",
                                                            "word 'two' @6"};
        QTest::addRow("cyrillic and accents are letters") << QString::fromUtf8("café кот") << Items{}
                                                          << QStringList{QString::fromUtf8("word 'café' @0"), "text ' ' @4",
                                                                         QString::fromUtf8("word 'кот' @5")};
    }
    void segments()
    {
        QFETCH(QString, text);
        QFETCH(Items, items);
        QFETCH(QStringList, segments);
        const QList<ReadingSegment> result = makeReadingSegments(text, items);
        QCOMPARE(describe(result), segments);
        QString joined;
        for (qsizetype i = 0; i < result.size(); ++i) {
            QCOMPARE(result.at(i).id, i);
            QVERIFY(!result.at(i).text.isEmpty());
            joined += result.at(i).text;
        }
        // The segments must give back the whole page, with the line breaks and double spaces
        // inside matches.
        QCOMPARE(joined, text);
    }

    void equalTermsKeepTheirOrder()
    {
        // Two items share the term "take", and the earlier one in the list must win. Segment 1 is
        // the space, which is why "make" is at index 2.
        const Items items{item("take", std::nullopt, "first"), item("take", books::VocabCategory::Idiom, "second"),
                          item("make", std::nullopt, "m")};
        const auto segments = makeReadingSegments(QStringLiteral("take make"), items);
        QCOMPARE(segments.at(0).vocab->id, QStringLiteral("first"));
        QCOMPARE(segments.at(2).vocab->id, QStringLiteral("m"));
    }

    void lookupFilter_data()
    {
        QTest::addColumn<QString>("text");
        // Stored as an int and cast back in the test, so the table needs no meta-type for the
        // enum.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("candidate");
        QTest::addRow("stop word") << "The" << int(ReadingKind::Word) << false;
        // The piece that "don’t" leaves behind when the typographic apostrophe splits it.
        QTest::addRow("contraction chunk") << "t" << int(ReadingKind::Word) << false;
        QTest::addRow("nothing left") << "'--'" << int(ReadingKind::Word) << false;
        QTest::addRow("hyphens and apostrophes inside") << "Rock-'n'-roll" << int(ReadingKind::Word) << true;
        QTest::addRow("plain word") << "cat" << int(ReadingKind::Word) << true;
        QTest::addRow("text") << "cat" << int(ReadingKind::Text) << false;
        // The kind outweighs the word list: "the" passes as an expression, and "cat" above is
        // refused as text.
        QTest::addRow("expression, even a stop word") << "the" << int(ReadingKind::Expression) << true;
    }
    void lookupFilter()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(bool, candidate);
        ReadingSegment s;
        s.text = text;
        s.kind = ReadingKind(kind);
        QCOMPARE(isLookupCandidate(s), candidate);
    }

    void normalisedWords()
    {
        QCOMPARE(normalizedReadingWord(QStringLiteral("--Well'")), QStringLiteral("well"));
        QCOMPARE(normalizedReadingWord(QStringLiteral("Rock-'n'-roll")), QStringLiteral("rock-'n'-roll"));
        QCOMPARE(normalizedReadingWord(QStringLiteral("'--'")), QString());
        // A hyphen goes when a line break follows it, which gives "example". The one in
        // "well-known" stays, as do those inside "Rock-'n'-roll".
        QCOMPARE(normalizedReadingWord(QStringLiteral("Exam- \r\n ple,")), QStringLiteral("example"));
        QCOMPARE(normalizedReadingWord(QStringLiteral("well-known")), QStringLiteral("well-known"));
        // A combining mark stays with its letter.
        QCOMPARE(normalizedReadingWord(QString::fromUtf8("Cafe\u0301!")), QString::fromUtf8("cafe\u0301"));
    }

    void termPatterns()
    {
        QCOMPARE(vocabTermPattern(QStringLiteral(" take off ")), QStringLiteral("\\btake\\s+off\\b"));
        // Each inner space turns into its own \s+, so a term stored with two spaces needs at least
        // two whitespace characters on the page.
        QCOMPARE(vocabTermPattern(QStringLiteral("a  b")), QStringLiteral("\\ba\\s+\\s+b\\b"));
        // The apostrophe is not a word character, so no \b is put before it.
        QCOMPARE(vocabTermPattern(QStringLiteral("'em")), QStringLiteral("\\'em\\b"));
    }

    void whitespaceHelpers()
    {
        QCOMPARE(text::splitAtWhitespace(QStringLiteral("  a\n\tb  c ")), (QStringList{"a", "b", "c"}));
        QCOMPARE(text::splitAtWhitespace(QStringLiteral(" \n ")), QStringList{});
        QCOMPARE(text::normalizedTerm(QStringLiteral("  Take \n Off ")), QStringLiteral("take off"));
        // Here the letter and its mark are composed into one character, while
        // normalizedReadingWord() above leaves the pair as it is.
        QCOMPARE(text::normalizedTerm(QString::fromUtf8("Cafe\u0301")), QString::fromUtf8("caf\u00e9"));
    }
};

// No widgets are involved, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TstSegmentation)
#include "tst_segmentation.moc"
