/*
 * Checks, with tables of Unicode cases, the free functions that trim, count, cut and compare text.
 * QtTest calls a slot's _data partner first and then runs the slot once per row; QFETCH finds a
 * column by name, so names and types must agree in both. QString counts UTF-16 units while the
 * expected values count characters as a reader sees them, and many rows sit where the two differ.
 */
#include "core/text/Text.h"

#include <QTest>

using namespace vesk::text;

class TstText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void trimming_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("whitespace");
        QTest::addColumn<QString>("whitespaceAndNewlines");
        QTest::addRow("plain") << "cat" << "cat" << "cat";
        QTest::addRow("spaces and tabs") << " \tcat \t" << "cat" << "cat";
        // trimmedWhitespace() stops at the first line break, so nothing is removed here; only the
        // second function takes line breaks too.
        QTest::addRow("new lines stay for whitespace") << "\ncat\n" << "\ncat\n" << "cat";
        // The outer spaces go, then \r and \n stop the trimming from either side. The spaces next
        // to "cat" stay because they lie inside the line breaks.
        QTest::addRow("crlf and spaces") << " \r\n cat \r\n " << "\r\n cat \r\n" << "cat";
        QTest::addRow("no-break and ideographic space") << QString::fromUtf8("\u00a0cat\u3000")
                                                        << "cat" << "cat";
        // U+2028 counts as a line break, not as whitespace.
        QTest::addRow("line separator") << QString::fromUtf8("\u2028cat") << QString::fromUtf8("\u2028cat") << "cat";
        QTest::addRow("inner space kept") << "  ice cream " << "ice cream" << "ice cream";
        QTest::addRow("only blanks") << " \t\n " << "\n" << "";
        QTest::addRow("emoji kept whole") << QString::fromUtf8(" 🦊 ") << QString::fromUtf8("🦊")
                                          << QString::fromUtf8("🦊");
    }
    void trimming()
    {
        QFETCH(QString, input);
        QFETCH(QString, whitespace);
        QFETCH(QString, whitespaceAndNewlines);
        QCOMPARE(trimmedWhitespace(input), whitespace);
        QCOMPARE(trimmedWhitespaceAndNewlines(input), whitespaceAndNewlines);
        // A text is blank when trimming with line breaks leaves nothing, so a lone "\n" is blank
        // even though trimmedWhitespace() keeps it.
        QCOMPARE(isBlank(input), whitespaceAndNewlines.isEmpty());
    }

    void graphemes_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstTwo");
        QTest::addRow("empty") << "" << 0 << "";
        QTest::addRow("ascii") << "abc" << 3 << "ab";
        // Five QChar units would be wrong to expect: the input has four, and "e" with its accent
        // is one grapheme, which makes three. A cut after two units would lose the "t".
        QTest::addRow("combining accent") << QString::fromUtf8("e\u0301te") << 3 << QString::fromUtf8("e\u0301t");
        QTest::addRow("two emoji") << QString::fromUtf8("🦊🦊") << 2 << QString::fromUtf8("🦊🦊");
        // Three emoji held together by two joiners take 8 UTF-16 units and count as one grapheme;
        // "x" is the second.
        QTest::addRow("family emoji is one") << QString::fromUtf8("👨‍👩‍👧x") << 2 << QString::fromUtf8("👨‍👩‍👧x");
        QTest::addRow("flag is one") << QString::fromUtf8("🇬🇧ok") << 3 << QString::fromUtf8("🇬🇧o");
        QTest::addRow("cyrillic") << QString::fromUtf8("кот") << 3 << QString::fromUtf8("ко");
    }
    void graphemes()
    {
        QFETCH(QString, input);
        QFETCH(int, count);
        QFETCH(QString, firstTwo);
        QCOMPARE(graphemeCount(input), count);
        QCOMPARE(graphemePrefix(input, 2), firstTwo);
        QCOMPARE(graphemePrefix(input, 0), QString());
        // Asking for more graphemes than there are returns the whole text, and asking for none
        // returns an empty one.
        QCOMPARE(graphemePrefix(input, 100), input);
    }

    // Cuts land between graphemes: a message never ends in half a character.
    void boundedMessages_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("shown");
        const QString family = QString::fromUtf8("👨‍👩‍👧");
        // Trimming comes before measuring: "ok" is 2 graphemes, fits the limit of 2 and gets no
        // ellipsis.
        QTest::addRow("fits after trimming") << " \n ok \t" << 2 << "ok";
        // The ellipsis counts towards the limit, so a limit of 3 leaves room for two letters.
        QTest::addRow("one over") << "abcd" << 3 << QString::fromUtf8("ab…");
        // The limit of 4 leaves three graphemes, "ab ", and the space before the ellipsis is then
        // dropped.
        QTest::addRow("space before the cut goes") << "ab cd" << 4 << QString::fromUtf8("ab…");
        QTest::addRow("family emoji kept whole") << QString("a" + family + family + "b") << 3
                                                 << QString("a" + family + QString::fromUtf8("…"));
        QTest::addRow("combining accent kept") << QString::fromUtf8("e\u0301e\u0301e\u0301") << 2
                                               << QString::fromUtf8("e\u0301…");
        // 16 UTF-16 units but 2 graphemes, so the text passes unchanged: the limit is in
        // graphemes.
        QTest::addRow("units over, graphemes within") << QString(family + family) << 2 << QString(family + family);
        // "a" with 5000 accents is a single grapheme and by count would fit the limit of 1. It is
        // expected to go as a whole, leaving the ellipsis alone.
        QTest::addRow("one grapheme longer than the window") << QString("a" + QString(5000, QChar(0x301))) << 1
                                                             << QString::fromUtf8("…");
    }
    void boundedMessages()
    {
        QFETCH(QString, input);
        QFETCH(int, limit);
        QFETCH(QString, shown);
        QCOMPARE(boundedMessage(input, limit), shown);
    }

    void comparison_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::addRow("case") << "Cat" << "cAT" << true;
        QTest::addRow("trimmed") << " cat\n" << "cat" << true;
        // The same word as 4 units with a composed letter and as 5 with a separate accent.
        // Comparing unit by unit would call them different.
        QTest::addRow("nfc vs nfd") << QString::fromUtf8("caf\u00e9") << QString::fromUtf8("cafe\u0301") << true;
        QTest::addRow("cyrillic case") << QString::fromUtf8("Кот") << QString::fromUtf8("кот") << true;
        QTest::addRow("different") << "cat" << "cats" << false;
        QTest::addRow("inner space matters") << "ice cream" << "icecream" << false;
    }
    void comparison()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(sameWord(a, b), same);
    }

    void regexUsesUnicodeProperties()
    {
        // Without Unicode properties \w matches ASCII letters only, and the two words below would
        // fail.
        const auto re = regex(QStringLiteral("^\\w+$"));
        QVERIFY(re.match(QString::fromUtf8("кот")).hasMatch());
        QVERIFY(re.match(QString::fromUtf8("naïve")).hasMatch());
        QVERIFY(!re.match(QStringLiteral("a b")).hasMatch());
    }
};

QTEST_GUILESS_MAIN(TstText)
#include "tst_text.moc"
