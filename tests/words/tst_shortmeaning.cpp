/*
 * Checks, one table row per case, how shortMeaning() cuts a dictionary translation down to its
 * first meaning and strips numbers, quotes, notes and signs around it.
 */
#include "words/ShortMeaning.h"

#include <QTest>

using namespace vesk;

class TestShortMeaning : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void meanings_data()
    {
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("expected");
        QTest::addRow("first semicolon piece") << "to run; to hurry" << "to run";
        QTest::addRow("numbered meanings") << "1) dog 2) cat" << "dog";
        QTest::addRow("later number with a full stop") << "run 2. hurry" << "run";
        // A number with a full stop starts a new meaning when a space follows, as in the row
        // above; here the text ends, so it stays.
        QTest::addRow("number without a space after it") << "route 66." << "route 66.";
        QTest::addRow("quoted example") << "dog \"x y\"" << "dog";
        QTest::addRow("dashes around") << "-- meaning --" << "meaning";
        QTest::addRow("equals sign") << "= value" << "value";
        QTest::addRow("lone semicolon") << ";" << "";
        QTest::addRow("empty") << "" << "";
        // The leading number goes, but a comma does not end the meaning as a semicolon does.
        QTest::addRow("leading number with a full stop") << "1. house, building" << "house, building";
        QTest::addRow("Cyrillic, parenthesised note") << "собака (домашняя)" << "собака";
    }
    void meanings()
    {
        QFETCH(QString, translation);
        QFETCH(QString, expected);
        QCOMPARE(words::shortMeaning(translation), expected);
    }
};

QTEST_GUILESS_MAIN(TestShortMeaning)
#include "tst_shortmeaning.moc"
