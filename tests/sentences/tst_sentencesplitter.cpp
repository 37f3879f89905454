/*
 * Checks how text is cut into sentences and how a sentence becomes a visited key. Data rows feed a
 * text to splitSentences; the ranges are first checked one by one against the text they came from,
 * then their texts together against the expected list. Offsets are pinned to UTF-16 units, which
 * QString::mid needs, while the count in a visited key goes by what a reader sees as one
 * character. No state passes between the slots.
 */
#include "sentences/SentenceSplitter.h"
#include "sentences/SentenceTargets.h"

#include <QTest>

using namespace vesk::sentences;

class TstSentenceSplitter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("sentences");
        QTest::addRow("empty") << "" << QStringList{};
        QTest::addRow("only blanks") << " \n\t \n" << QStringList{};
        QTest::addRow("two sentences") << "It rained. We stayed in." << QStringList{"It rained.", "We stayed in."};
        QTest::addRow("title abbreviation") << "Dr. Smith came. He left." << QStringList{"Dr. Smith came.", "He left."};
        QTest::addRow("abbreviation in capitals") << "DR. Smith came. He left." << QStringList{"DR. Smith came.", "He left."};
        QTest::addRow("e.g.") << "Fruit, e.g. Apples are fine. Yes." << QStringList{"Fruit, e.g. Apples are fine.", "Yes."};
        // A period after a single letter does not end the sentence, even with a capital next, so
        // one piece is expected. The row below is the counterpart: the r closing Doctor is part of
        // a longer word, so that period does end it.
        QTest::addRow("lone letter") << "We need plan B. Next we go." << QStringList{"We need plan B. Next we go."};
        QTest::addRow("word ending in r") << "Call the Doctor. Next we go." << QStringList{"Call the Doctor.", "Next we go."};
        QTest::addRow("ellipsis and line break") << QString::fromUtf8("Wait…\nGo on.") << QStringList{QString::fromUtf8("Wait…"), "Go on."};
        QTest::addRow("closing quote") << QString::fromUtf8("“Stop!” She ran.") << QStringList{QString::fromUtf8("“Stop!”"), "She ran."};
        QTest::addRow("closing parenthesis") << "Yes!) No." << QStringList{"Yes!)", "No."};
        QTest::addRow("heading joins") << "Chapter One\nIt was dark." << QStringList{"Chapter One\nIt was dark."};
        QTest::addRow("line runs on") << "It was a dark\nand stormy night. Then" << QStringList{"It was a dark\nand stormy night.", "Then"};
        QTest::addRow("colon joins") << "He said: Go. Fine." << QStringList{"He said: Go.", "Fine."};
        QTest::addRow("blank line ends a paragraph") << "No stop here\n\nNext one." << QStringList{"No stop here", "Next one."};
        // A line of nothing but spaces divides paragraphs just as an empty line does, and the
        // spaces land in neither sentence.
        QTest::addRow("line of spaces") << "First bit\n   \nSecond bit" << QStringList{"First bit", "Second bit"};
        QTest::addRow("crlf like lf") << "First bit\r\n\r\nSecond. Third." << QStringList{"First bit", "Second.", "Third."};
    }
    void splits()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, sentences);
        const QList<SentenceRange> ranges = splitSentences(text);
        QStringList texts;
        qint64 previousEnd = 0;
        for (const SentenceRange &r : ranges) {
            texts.append(r.text);
            // Each range's text is the page text between its offsets; ranges never overlap.
            QCOMPARE(text.mid(r.start, r.end - r.start), r.text);
            // previousEnd starts at 0, so this also rejects a negative start. Equality is allowed:
            // end is exclusive, so two sentences may touch without sharing a character.
            QVERIFY(r.start >= previousEnd);
            QVERIFY(!r.text.front().isSpace() && !r.text.back().isSpace());
            previousEnd = r.end;
        }
        QCOMPARE(texts, sentences);
    }

    void offsetsCountUtf16()
    {
        const QList<SentenceRange> plain = splitSentences(QStringLiteral("x Hello. Bye."));
        const QList<SentenceRange> emoji = splitSentences(QString::fromUtf8("😀 Hello. Bye."));
        QCOMPARE(plain.size(), 2);
        QCOMPARE(emoji.size(), 2);
        // Bye starts at 9 after x and at 10 after the emoji; counting code points would give 9 for
        // both.
        QCOMPARE(emoji.at(1).start, plain.at(1).start + 1); // the emoji is 2 units, "x" is 1
        QCOMPARE(emoji.at(0).start, 0);
        const QList<SentenceRange> two = splitSentences(QStringLiteral("It rained. We stayed."));
        QCOMPARE(two.at(0).end, 10);
        QCOMPARE(two.at(1).start, 11); // the space belongs to neither
        const QList<SentenceRange> led = splitSentences(QStringLiteral("  \n Hi there."));
        QCOMPARE(led.size(), 1);
        QCOMPARE(led.at(0).start, 4);
    }

    void visitedKeys_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("key");
        QTest::addRow("plain") << "Hello there." << "12|Hello there.";
        QTest::addRow("empty") << "" << "0|";
        QTest::addRow("flag counts one") << QString::fromUtf8("🇬🇧") << QString::fromUtf8("1|🇬🇧");
        // The number is the full length, 70, while the text stops after 60 characters, so
        // sentences with the same beginning but different lengths still get different keys.
        QTest::addRow("long") << QString(70, QLatin1Char('a')) << "70|" + QString(60, QLatin1Char('a'));
    }
    void visitedKeys()
    {
        QFETCH(QString, sentence);
        QFETCH(QString, key);
        QCOMPARE(visitedSentenceKey(sentence), key);
    }
};

QTEST_GUILESS_MAIN(TstSentenceSplitter)
#include "tst_sentencesplitter.moc"
