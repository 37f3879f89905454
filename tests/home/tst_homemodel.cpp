/*
 * Checks the rules behind the Home tab's figures and texts without a window, a store or a network.
 * Each rule is a free function that takes its data, and the current time or hour where it needs
 * one, as arguments. Most tests are a pair of slots: the one ending in _data fills a table, and
 * its partner runs once for each row. Words go through the JSON decoder, so absent and odd fields
 * reach the rules as they would from a server; books and pages are filled in directly.
 */
#include "home/HomeModel.h"

#include "auth/AuthModels.h"
#include "words/WordFixture.h"

#include <QTest>

using namespace vesk;
using namespace vesk::home;

namespace {

books::Book book(const QString &id, std::optional<QString> opened, std::optional<qint64> pages)
{
    books::Book b;
    b.id = id;
    b.title = QStringLiteral("Book ") + id;
    b.lastOpenedAt = std::move(opened);
    b.pageCount = pages;
    return b;
}

books::BookPage page(const QString &id, qint64 num)
{
    books::BookPage p;
    p.id = id;
    p.bookId = QStringLiteral("b");
    p.pageNum = num;
    p.text = QStringLiteral("text ") + id;
    return p;
}

// A fixed noon in UTC, passed in place of the system time so that the due rows below always give
// the same result.
const QDateTime kNow = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());

words::Word word(const QJsonObject &changes)
{
    return test::decodedWord(test::wordJson(QStringLiteral("w"), changes));
}

} // namespace

class TestHomeModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void continueReading_data()
    {
        QTest::addColumn<QList<books::Book>>("books");
        // An index into the list, with -1 when there is no book to continue.
        QTest::addColumn<int>("expected");
        const QString early = QStringLiteral("2026-01-01T10:00:00Z");
        const QString late = QStringLiteral("2026-02-01T10:00:00.250Z");
        QTest::addRow("no books") << QList<books::Book>{} << -1;
        // A book needs both an opening date and a page count above 0: here the first lacks the
        // date, the second has 0 pages and the third has no count.
        QTest::addRow("no eligible book") << QList<books::Book>{book("a", std::nullopt, 3), book("b", late, 0), book("c", late, std::nullopt)} << -1;
        QTest::addRow("latest wins") << QList<books::Book>{book("a", early, 1), book("b", late, 2), book("c", early, 5)} << 1;
        QTest::addRow("equal dates: the earlier entry") << QList<books::Book>{book("a", late, 1), book("b", late, 2)} << 0;
        QTest::addRow("page count 0 excluded") << QList<books::Book>{book("a", late, 0), book("b", early, 1)} << 1;
        QTest::addRow("unparsable loses to a parsed date") << QList<books::Book>{book("a", QStringLiteral("yesterday"), 1), book("b", early, 1)} << 1;
        QTest::addRow("unparsable only: the first") << QList<books::Book>{book("a", QStringLiteral("x"), 1), book("b", QStringLiteral("y"), 1)} << 0;
        // 12:00 at +03:00 is 09:00 UTC, an hour before the second book's 10:00, so index 1 wins.
        // Comparing the strings would pick index 0.
        QTest::addRow("other time zones compare as instants")
            << QList<books::Book>{book("a", QStringLiteral("2026-02-01T12:00:00+03:00"), 1), book("b", QStringLiteral("2026-02-01T10:00:00Z"), 1)} << 1;
    }
    void continueReading()
    {
        QFETCH(QList<books::Book>, books);
        QFETCH(int, expected);
        QCOMPARE(continueReadingIndex(books), expected);
    }

    void lastCachedPageIsTheLastInCachedOrder()
    {
        QHash<QString, books::BookWithPages> details;
        // Details not loaded and details loaded without pages both give no page.
        QVERIFY(!lastCachedPage(details, QStringLiteral("b")));
        books::BookWithPages b;
        b.id = QStringLiteral("b");
        details.insert(b.id, b);
        QVERIFY(!lastCachedPage(details, QStringLiteral("b")));
        // Page 9 stands before page 2, so the expected p2 shows that the place in the list decides
        // and not the page number.
        details[b.id].pages = {page("p9", 9), page("p2", 2)};
        QCOMPARE(lastCachedPage(details, QStringLiteral("b"))->id, QStringLiteral("p2"));
    }

    void reviewCount_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<bool>("counted");
        // Marks a field to be left out of the word's JSON, which is a different case from a field
        // set to 0.
        const QJsonValue absent = test::kAbsent;
        QTest::addRow("stage absent") << QJsonObject{{"review_stage", absent}} << true;
        QTest::addRow("stage 0") << QJsonObject{{"review_stage", 0}} << true;
        QTest::addRow("learning, stage 0") << QJsonObject{{"status", "learning"}, {"review_stage", 0}} << true;
        // The limit is inclusive: a date equal to kNow counts, and the one a second later, two
        // rows down, does not.
        QTest::addRow("stage 2 due exactly now") << QJsonObject{{"review_stage", 2}, {"next_review_at", "2026-03-01T12:00:00.000Z"}} << true;
        QTest::addRow("stage 2 due earlier") << QJsonObject{{"review_stage", 2}, {"next_review_at", "2026-02-28T12:00:00Z"}} << true;
        QTest::addRow("stage 2 due later") << QJsonObject{{"review_stage", 2}, {"next_review_at", "2026-03-01T12:00:01Z"}} << false;
        // From stage 1 up a word needs a readable date to be due, while at stage 0 it counts
        // without one.
        QTest::addRow("stage 3 undated") << QJsonObject{{"review_stage", 3}} << false;
        QTest::addRow("stage 3 unparsable date") << QJsonObject{{"review_stage", 3}, {"next_review_at", "soon"}} << false;
        QTest::addRow("stage -1") << QJsonObject{{"review_stage", -1}} << false;
        QTest::addRow("empty translation") << QJsonObject{{"translation", ""}} << false;
        // The translation is not trimmed before the check, so two spaces count as a translation
        // and only the empty string rules the word out.
        QTest::addRow("translation of spaces") << QJsonObject{{"translation", "  "}} << true;
        QTest::addRow("learned") << QJsonObject{{"status", "learned"}} << false;
        QTest::addRow("postponed") << QJsonObject{{"status", "postponed"}} << false;
    }
    void reviewCount()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(bool, counted);
        QCOMPARE(wordsToReviewCount({word(changes)}, kNow), counted ? 1 : 0);
    }

    void statusCountsAndTotal()
    {
        // With no words the whole is 1 and not 0, so dividing a count by it stays defined.
        QCOMPARE(statusCounts({}), (StatusCounts{0, 0, 0, 1}));
        const QList<words::Word> words{word({{"status", "new"}}), word({{"status", "learning"}}), word({{"status", "learning"}}),
                                word({{"status", "learned"}}), word({{"status", "postponed"}})};
        // A postponed word counts in the whole but has no segment.
        QCOMPARE(statusCounts(words), (StatusCounts{1, 2, 1, 5}));
    }

    void greeting_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("key");
        // The rows stand on both sides of each change: morning ends after hour 11 and afternoon
        // after hour 17. Only the hour is passed, so 11:59 is tested as 11.
        QTest::addRow("0:00") << 0 << "macHome.greetM";
        QTest::addRow("11:59") << 11 << "macHome.greetM";
        QTest::addRow("12:00") << 12 << "macHome.greetA";
        QTest::addRow("17:59") << 17 << "macHome.greetA";
        QTest::addRow("18:00") << 18 << "macHome.greetE";
        QTest::addRow("23:59") << 23 << "macHome.greetE";
    }
    void greeting()
    {
        QFETCH(int, hour);
        QFETCH(QString, key);
        QCOMPARE(greetingKey(hour), key);
    }

    void name_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("expected");
        QTest::addRow("trimmed whole name") << true << std::optional<QString>("  Ann Lee\t ") << "ann@x.io" << "Ann Lee";
        QTest::addRow("blank name") << true << std::optional<QString>(" \t ") << "bob@x.io" << "bob";
        QTest::addRow("no name") << true << std::optional<QString>() << "bob@x.io" << "bob";
        // Empty parts around the @ signs are skipped: @@x gives x, where the text before the first
        // @ would be empty.
        QTest::addRow("address starting with @") << true << std::optional<QString>() << "@@x" << "x";
        QTest::addRow("no address") << true << std::optional<QString>() << "" << "";
        QTest::addRow("no user") << false << std::optional<QString>("Ann") << "" << "";
    }
    void name()
    {
        QFETCH(bool, signedIn);
        QFETCH(std::optional<QString>, name);
        QFETCH(QString, email);
        QFETCH(QString, expected);
        std::optional<auth::AuthUser> user;
        if (signedIn) {
            // Without this the optional stays empty, so the name in the "no user" row never
            // reaches displayName.
            user.emplace();
            user->name = name;
            user->email = email;
        }
        QCOMPARE(displayName(user), expected);
    }
};

// No widgets are used here, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestHomeModel)
#include "tst_homemodel.moc"
