/*
 * Checks the rules behind the comparison sheet as plain functions on lists built here, with no
 * back end and no widgets. The suggestions feed the typed-text rule: a query may be compared as
 * typed only if it is not blank and matches neither the word itself nor a suggestion for that same
 * query.
 */
#include "compare/CompareRules.h"

#include <QTest>

using namespace vesk;
using namespace vesk::compare;

namespace {

// The defaults pass the suggestion filter for an English word, so a test has to spell out just
// what should make a word drop out.
words::Word word(const QString &id, const QString &text, const QString &translation = "t", const QString &language = "en")
{
    words::Word w;
    w.id = id;
    w.word = text;
    w.translation = translation;
    w.language = language;
    return w;
}

QStringList texts(const QList<words::Word> &words)
{
    QStringList out;
    for (const words::Word &w : words)
        out.append(w.word);
    return out;
}

// Only the id and the first word matter to the filter under test; the text is a filler.
CompareSession saved(const QString &id, const QString &fromWord)
{
    CompareSession s;
    s.id = id;
    s.fromWord = fromWord;
    s.toText = "x";
    return s;
}

} // namespace

// The suggestions, the typed-text rule, the saved comparisons of a word and the upper-cased
// first letter.
class TstCompareRules : public QObject
{
    Q_OBJECT

    const words::Word own = word("w0", "run", "бежать");
    // The list copies own, so own has to be declared above it: members are initialised in the
    // order of declaration.
    const QList<words::Word> list{own,
                           word("w1", "Run", "бег"),         // same text, other id: listed
                           word("w2", "running", "бег"),
                           word("w3", "overrun", "переполнять"),
                           word("w4", "Run out", "кончиться"),
                           word("w5", "rung", ""),             // no translation
                           word("w6", "runway", "полоса", "EN"),
                           word("w7", "rerun", "повтор", "en-GB"),
                           word("w8", "walk", "идти")};

private Q_SLOTS:
    void suggestionsFilter()
    {
        // Of the nine words four drop out: own by its id, "rung" for its empty translation, and
        // "runway" and "rerun" because "EN" and "en-GB" are not exactly "en".
        QCOMPARE(texts(suggestions(list, own, "")), (QStringList{"Run", "running", "overrun", "Run out", "walk"}));
        // The query is trimmed and found anywhere in the word in either case, so "overrun" stays
        // and "walk" goes.
        QCOMPARE(texts(suggestions(list, own, " Run ")), (QStringList{"Run", "running", "overrun", "Run out"}));
        QCOMPARE(texts(suggestions(list, own, "\nWALK\t")), QStringList{"walk"});
        QVERIFY(suggestions(list, own, "zzz").isEmpty());
    }

    void suggestionsStopAtSixty()
    {
        QList<words::Word> many;
        for (int i = 0; i < 100; ++i)
            many.append(word(QString::number(i), QString("word%1").arg(i)));
        const QList<words::Word> listed = suggestions(many, own, "");
        // The limit keeps the first sixty in list order, numbers 0 to 59.
        QCOMPARE(listed.size(), 60);
        QCOMPARE(listed.last().word, "word59");
    }

    void typedTextRule_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("can");
        QTest::addRow("empty") << "" << false;
        QTest::addRow("white space only") << " \n\t" << false;
        QTest::addRow("the own word in another case") << "  RUN " << false;
        QTest::addRow("a listed word's exact text") << "running" << false;
        QTest::addRow("a listed word in another case") << "OVERRUN" << false;
        // "runn" is part of "running" but equals no listed word, so finding suggestions does not
        // by itself refuse the typed text.
        QTest::addRow("text inside listed words") << "runn" << true;
        QTest::addRow("a new term") << "sprint" << true;
    }
    void typedTextRule()
    {
        QFETCH(QString, query);
        QFETCH(bool, can);
        // The rule gets the suggestions for the same query, as the sheet would show them, not the
        // whole list.
        QCOMPARE(canCompareTyped(query, own, suggestions(list, own, query)), can);
    }

    void savedComparisonsOfTheWord()
    {
        const QList<CompareSession> all{saved("s1", "run"), saved("s2", "Run"), saved("s3", " run"),
                                        saved("s4", "walk"), saved("s5", "RUN")};
        QStringList ids;
        for (const CompareSession &s : wordSessions(all, "run"))
            ids.append(s.id);
        // Case is ignored but white space is not: " run" is left out while "Run" and "RUN" stay,
        // in their given order.
        QCOMPARE(ids, (QStringList{"s1", "s2", "s5"}));
        QVERIFY(showsSaved(" \n "));
        QVERIFY(!showsSaved(" a"));
    }

    void upperFirst_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("shown");
        QTest::addRow("phrase") << "look up" << "Look up";
        QTest::addRow("rest as written") << "iPhone" << "IPhone";
        // The upper case of ß is two letters, so the result can be longer than the word.
        QTest::addRow("sharp s") << "ßtraße" << "SStraße";
        QTest::addRow("accent as a combining mark") << "e\u0301clair" << "E\u0301clair";
        QTest::addRow("empty") << "" << "";
    }
    void upperFirst()
    {
        QFETCH(QString, word);
        QFETCH(QString, shown);
        // The namespace is needed because the test function has the same name and would be found
        // first.
        QCOMPARE(compare::upperFirst(word), shown);
    }
};

// These are plain functions, so the test runs without any application object.
QTEST_APPLESS_MAIN(TstCompareRules)
#include "tst_comparerules.moc"
