/*
 * Exercises the calls that read, change and test the quiz-notification settings, with a scripted
 * back end in place of the real one. Each test scripts an answer on f.fake, runs the call through
 * run(), then checks the outcome or the request that the fake recorded. The answer has to be
 * scripted before the call is run. QtTest calls init() and cleanup() around every data row, so
 * recorded requests do not carry over from one row to the next.
 */
#include "ProfileFixture.h"

#include "profile/NotificationSettingsAPI.h"

#include <QJsonDocument>
#include <QTest>

using namespace vesk;
using namespace vesk::profile;
using namespace vesk::profile::ui;
using namespace vesk::test;

// The quiz-notification settings record, its partial update and the test notification call.
class TstNotificationSettings : public QObject
{
    Q_OBJECT

    ProfileFixture f;

private Q_SLOTS:
    void init() { QVERIFY(f.setUp()); }
    void cleanup() { f.tearDown(); }

    void decodes_data()
    {
        // Keys are accepted in snake_case and in camelCase. The interval may be missing, but a
        // missing id list or a null switch fails the whole record instead of taking a default.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::addRow("full") << QByteArray("{\"data\":{\"enabled\":true,\"interval_hours\":2,\"word_source\":\"recent\",\"recent_count\":10,\"custom_word_ids\":[]}}") << true;
        QTest::addRow("no interval") << QByteArray("{\"data\":{\"enabled\":false,\"wordSource\":\"custom\",\"recentCount\":5,\"customWordIds\":[\"a\"]}}") << true;
        QTest::addRow("no custom ids") << QByteArray("{\"data\":{\"enabled\":false,\"wordSource\":\"custom\",\"recentCount\":5}}") << false;
        QTest::addRow("enabled null") << QByteArray("{\"data\":{\"enabled\":null,\"wordSource\":\"custom\",\"recentCount\":5,\"customWordIds\":[]}}") << false;
    }
    void decodes()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        f.fake->on("GET", "/notifications/settings", Response::text(200, body, "application/json"));
        const auto out = run(fetchNotificationSettings(*f.client));
        QCOMPARE(out.ok(), decodes);
    }

    void updates_data()
    {
        // The expected text is exact: QJsonObject keeps its keys sorted, so recentCount precedes
        // wordSource although updates() sets them the other way round. Fields left unset must not
        // appear at all.
        QTest::addColumn<int>("which");
        QTest::addColumn<QByteArray>("json");
        QTest::addRow("off") << 0 << QByteArray(R"({"enabled":false})");
        QTest::addRow("custom source") << 1 << QByteArray(R"({"wordSource":"custom"})");
        QTest::addRow("recent 15") << 2 << QByteArray(R"({"recentCount":15,"wordSource":"recent"})");
        QTest::addRow("emptied chooser") << 3 << QByteArray(R"({"wordIds":[],"wordSource":"custom"})");
    }
    void updates()
    {
        QFETCH(int, which);
        QFETCH(QByteArray, json);
        NotificationSettingsUpdate u;
        switch (which) {
        case 0: u.enabled = false; break;
        case 1: u.wordSource = QStringLiteral("custom"); break;
        case 2: u.wordSource = QStringLiteral("recent"); u.recentCount = 15; break;
        // An empty list is not an unset one: this case must send "wordIds":[], while case 1 must
        // send no wordIds key.
        case 3: u.wordSource = QStringLiteral("custom"); u.wordIds = QList<QString>{}; break;
        }
        QCOMPARE(QJsonDocument(u.toJson()).toJson(QJsonDocument::Compact), json);
        f.fake->on("PUT", "/notifications/settings",
                   Response::data(QJsonObject{{"enabled", true}, {"wordSource", "recent"}, {"recentCount", 10},
                                              {"customWordIds", QJsonArray{}}}));
        const auto out = run(updateNotificationSettings(u, *f.client));
        QVERIFY(out.ok());
        QCOMPARE(QJsonDocument::fromJson(f.fake->requests("PUT", "/notifications/settings").first().body).toJson(QJsonDocument::Compact), json);
    }

    void testNotification()
    {
        // The two answers are used up in order, so the first call gets the word and the second an
        // empty object.
        f.fake->enqueue("POST", "/notifications/test", Response::data(QJsonObject{{"word", "apple"}, {"extra", 1}}));
        f.fake->enqueue("POST", "/notifications/test", Response::data(QJsonObject{}));
        const auto sent = run(sendTestNotification(*f.client));
        QVERIFY(sent.ok());
        QCOMPARE(*sent.value, "apple");
        const RecordedRequest r = f.fake->requests("POST", "/notifications/test").first();
        QCOMPARE(r.body, QByteArray());
        QVERIFY(!r.hasHeader("Content-Type"));
        // Without a word in the answer the call fails as a decoding error and does not return an
        // empty word.
        const auto empty = run(sendTestNotification(*f.client));
        QVERIFY(empty.errorAs<ApiError>() && empty.errorAs<ApiError>()->kind() == ApiError::Kind::Decoding);
    }
};

QTEST_MAIN(TstNotificationSettings)
#include "tst_notificationsettings.moc"
