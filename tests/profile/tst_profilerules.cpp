/*
 * Checks the statistics call and the plain functions that turn statistics and account data into
 * the profile's texts, form bodies and permissions to save. The two tests of the call each start
 * their own back end, so nothing is shared between tests. The others build a record with stats()
 * or user() and compare a function's result directly. Where a date is turned into text, the locale
 * is passed in, and where the day matters the time zone is set for the length of the test.
 */
#include "BackendFixture.h"
#include "ScopedTimeZone.h"
#include "TaskRunner.h"

#include "core/net/APIClient.h"
#include "profile/ProfileAPI.h"
#include "profile/ProfileRules.h"

#include <QJsonDocument>
#include <QTest>

#include <optional>

using namespace vesk;
using namespace vesk::profile;
using namespace vesk::test;

namespace {

// The numbers are words, reviews, streak and weekly change, in that order: stats(42, 0, 0, 3) is
// 42 words with 3 added this week. Without a joined date the field stays unset, which differs from
// an unreadable date.
ReviewStats stats(qint64 words, qint64 reviews, qint64 streak, qint64 weekly, QList<qint64> heatmap = {},
                  std::optional<QString> joined = std::nullopt)
{
    ReviewStats s;
    s.wordsCount = words;
    s.reviewsCount = reviews;
    s.streak = streak;
    s.weeklyDelta = weekly;
    s.heatmap = std::move(heatmap);
    s.joinedAt = std::move(joined);
    return s;
}

// Only the name and the native language vary. Both can be missing, and a missing name is not the
// same as an empty one: header() expects "Learner" for the first and "" for the second.
auth::AuthUser user(std::optional<QString> name, std::optional<QString> nativeLang)
{
    auth::AuthUser u;
    u.id = "u1";
    u.email = "ana@example.com";
    u.name = std::move(name);
    u.nativeLangCode = std::move(nativeLang);
    return u;
}

} // namespace

// The profile's statistics record and call, and what its screens work out without a window.
class TstProfileRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesStats_data()
    {
        // Both key spellings are read, unknown keys are ignored and joinedAt may be missing or
        // null. Every other field shown is strict: a null streak, a missing heatmap, a number sent
        // as text or a missing "data" wrapper fails the record. The last two columns are compared
        // only in rows that decode.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<qint64>("reviews");
        QTest::addColumn<bool>("hasJoined");
        QTest::addRow("minimal") << QByteArray(R"({"data":{"wordsCount":3,"reviewsCount":10,"streak":0,"weeklyDelta":1,"heatmap":[]}})") << true << qint64(10) << false;
        QTest::addRow("joinedAt null") << QByteArray(R"({"data":{"wordsCount":3,"reviewsCount":10,"streak":0,"weeklyDelta":1,"heatmap":[],"joinedAt":null}})") << true << qint64(10) << false;
        QTest::addRow("snake case") << QByteArray(R"({"data":{"words_count":3,"reviews_count":7,"streak":2,"weekly_delta":1,"heatmap":[1,2],"joined_at":"2025-03-14T10:00:00Z","extra":1}})") << true << qint64(7) << true;
        QTest::addRow("streak null") << QByteArray(R"({"data":{"wordsCount":3,"reviewsCount":10,"streak":null,"weeklyDelta":1,"heatmap":[]}})") << false << qint64(0) << false;
        QTest::addRow("no heatmap") << QByteArray(R"({"data":{"wordsCount":3,"reviewsCount":10,"streak":0,"weeklyDelta":1}})") << false << qint64(0) << false;
        QTest::addRow("count as text") << QByteArray(R"({"data":{"wordsCount":"3","reviewsCount":10,"streak":0,"weeklyDelta":1,"heatmap":[]}})") << false << qint64(0) << false;
        QTest::addRow("bare object") << QByteArray(R"({"wordsCount":3,"reviewsCount":10,"streak":0,"weeklyDelta":1,"heatmap":[]})") << false << qint64(0) << false;
    }
    void decodesStats()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QFETCH(qint64, reviews);
        QFETCH(bool, hasJoined);
        BackendFixture backend;
        QVERIFY(backend.startBackend());
        FakeBackend &fake = *backend.fake;
        fake.on("GET", "/reviews/stats", Response::text(200, body, "application/json"));
        const auto out = run(fetchReviewStats(*backend.client));
        QVERIFY(out.finished);
        QCOMPARE(out.ok(), decodes);
        if (decodes) {
            QCOMPARE(out.value->reviewsCount, reviews);
            QCOMPARE(out.value->joinedAt.has_value(), hasJoined);
        } else {
            // The failure has to be the decoding kind, which keeps an unreadable answer apart from
            // a server or connection error.
            const ApiError *e = out.errorAs<ApiError>();
            QVERIFY(e);
            QCOMPARE(e->kind(), ApiError::Kind::Decoding);
        }
        // One request only: an answer that cannot be read must not lead to another try.
        QCOMPARE(fake.count("GET", "/reviews/stats"), 1);
        QCOMPARE(fake.requests().first().body, QByteArray());
    }

    void statsFailurePassesThrough()
    {
        BackendFixture backend;
        QVERIFY(backend.startBackend());
        FakeBackend &fake = *backend.fake;
        // The status and the back end's own message must both reach the caller unchanged.
        fake.on("GET", "/reviews/stats", Response::error(500, "boom"));
        const auto out = run(fetchReviewStats(*backend.client));
        const ApiError *e = out.errorAs<ApiError>();
        QVERIFY(e);
        QCOMPARE(e->status(), 500);
        QCOMPARE(e->message(), std::optional<QString>("boom"));
    }

    void explanations_data()
    {
        // Missing statistics read as zeros instead of giving an empty headline. Only a streak of 1
        // takes the singular "day"; 0 and 2 take "days".
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::optional<ReviewStats>>("given");
        QTest::addColumn<QString>("headline");
        QTest::addRow("words") << int(StatKind::Words) << std::optional(stats(42, 0, 0, 3)) << "42 saved · +3 this week";
        QTest::addRow("words, none") << int(StatKind::Words) << std::optional<ReviewStats>() << "0 saved · +0 this week";
        QTest::addRow("streak 1") << int(StatKind::Streak) << std::optional(stats(0, 0, 1, 0)) << "1 day in a row";
        QTest::addRow("streak 2") << int(StatKind::Streak) << std::optional(stats(0, 0, 2, 0)) << "2 days in a row";
        QTest::addRow("streak, none") << int(StatKind::Streak) << std::optional<ReviewStats>() << "0 days in a row";
        QTest::addRow("reviews 0") << int(StatKind::Reviews) << std::optional(stats(0, 0, 0, 0)) << "0 lifetime";
        QTest::addRow("reviews 120") << int(StatKind::Reviews) << std::optional(stats(0, 120, 0, 0)) << "120 lifetime";
    }
    void explanations()
    {
        QFETCH(int, kind);
        QFETCH(std::optional<ReviewStats>, given);
        QFETCH(QString, headline);
        const StatInfo info = statInfo(StatKind(kind), given);
        QCOMPARE(info.headline, headline);
        QVERIFY(!info.explanation.isEmpty());
        // The explanation of the words figure quotes the caption, so its number must match the
        // statistics: a weekly change of 3 gives "+3 this week", and missing statistics give "+0
        // this week".
        if (StatKind(kind) == StatKind::Words)
            QVERIFY(info.explanation.contains(QStringLiteral("\"+%1 this week\" is how many").arg(given ? given->weeklyDelta : 0)));
    }

    void cardCaptions()
    {
        // The cards come in a fixed order: words, streak, reviews. A streak or review count of
        // zero swaps the caption for an invitation or a notice, and a negative streak is treated
        // like zero.
        auto none = statCards(std::nullopt);
        QCOMPARE(none[0].value, 0);
        QCOMPARE(none[0].caption, "+0 this week");
        QCOMPARE(none[1].caption, "Start your streak today");
        QCOMPARE(none[2].caption, "No reviews yet");
        auto some = statCards(stats(1234567, 1, 1, 0));
        // The value is passed on in full, without rounding or shortening.
        QCOMPARE(some[0].value, 1234567);
        QCOMPARE(some[1].caption, "day streak");
        QCOMPARE(some[2].caption, "lifetime");
        QCOMPARE(statCards(stats(0, 0, -1, 0))[1].caption, "Start your streak today");
    }

    void header()
    {
        QCOMPARE(displayName(std::nullopt), "Learner");
        QCOMPARE(displayName(user(std::nullopt, "de")), "Learner");
        QCOMPARE(displayName(user("", "de")), "");
        QCOMPARE(displayName(user("Ann", "de")), "Ann");
        // The chip shows the native language code in capitals and falls back to RU when the code
        // or the whole account is missing.
        QCOMPARE(languageChip(user("Ann", "de")), "DE → EN");
        QCOMPARE(languageChip(user("Ann", std::nullopt)), "RU → EN");
        QCOMPARE(languageChip(std::nullopt), "RU → EN");
        QCOMPARE(displayEmail(std::nullopt), "");
        // A fixed locale keeps the month's name independent of the machine that runs the test.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(joinText(stats(0, 0, 0, 0, {}, "2025-03-14T10:00:00Z"), english), std::optional<QString>("Joined Mar 2025"));
        // A date that cannot be read gives no text at all, just like a missing one; the raw value
        // is not shown.
        QCOMPARE(joinText(stats(0, 0, 0, 0, {}, "yesterday"), english), std::nullopt);
        QCOMPARE(joinText(stats(0, 0, 0, 0), english), std::nullopt);
        QCOMPARE(joinText(std::nullopt, english), std::nullopt);
    }

    // The month the learner joined in, as their own calendar had it.
    void joinedInTheLocalTimeZone_data()
    {
        // Each moment lies close to the turn of a month, so the zone decides the answer. 23:30 UTC
        // on 28 February is 08:30 on 1 March in Tokyo; 03:00 UTC on 1 March is 19:00 on 28
        // February in Los Angeles. In the last row 00:30 at +02:00 is 22:30 UTC, which is 23:30 on
        // 28 February in Berlin, so the offset in the text must be honoured too.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("joinedAt");
        QTest::addColumn<QString>("text");
        QTest::addRow("UTC") << QByteArray("UTC") << "2025-02-28T23:30:00Z" << "Joined Feb 2025";
        QTest::addRow("Tokyo, the next day") << QByteArray("Asia/Tokyo") << "2025-02-28T23:30:00Z" << "Joined Mar 2025";
        QTest::addRow("Los Angeles, the day before") << QByteArray("America/Los_Angeles") << "2025-03-01T03:00:00Z"
                                                     << "Joined Feb 2025";
        QTest::addRow("offset in the text") << QByteArray("Europe/Berlin") << "2025-03-01T00:30:00+02:00"
                                            << "Joined Feb 2025";
    }
    void joinedInTheLocalTimeZone()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, joinedAt);
        QFETCH(QString, text);
        // Has to be in place before joinText() runs and stay alive until it returns, since the
        // text depends on the local zone.
        ScopedTimeZone local(zone);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(joinText(stats(0, 0, 0, 0, {}, joinedAt), english), std::optional<QString>(text));
    }

    void editBody_data()
    {
        // Spaces and tabs around the name are dropped but a newline is kept. An empty level leaves
        // target_lang_level out instead of sending an empty string. The picture's name goes
        // through unchanged, whether or not it has the "rand-" form.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<QByteArray>("json");
        QTest::addRow("trimmed, no level") << " Ann " << "" << "rand-01" << QByteArray(R"({"name":"Ann","profile_picture":"rand-01"})");
        QTest::addRow("level and cell") << "Ann" << "B2" << "rand-07" << QByteArray(R"({"name":"Ann","profile_picture":"rand-07","target_lang_level":"B2"})");
        QTest::addRow("stored picture kept") << "Ann" << "" << "custom.png" << QByteArray(R"({"name":"Ann","profile_picture":"custom.png"})");
        QTest::addRow("tab trimmed, newline kept") << "\tAnn\n" << "" << "rand-02" << QByteArray(R"({"name":"Ann\n","profile_picture":"rand-02"})");
    }
    void editBody()
    {
        QFETCH(QString, name);
        QFETCH(QString, level);
        QFETCH(QString, avatar);
        QFETCH(QByteArray, json);
        QCOMPARE(QJsonDocument(editProfileBody(name, level, avatar).toJson()).toJson(QJsonDocument::Compact), json);
    }

    void nameRule()
    {
        // The name needs at least two characters after trimming: " A " counts as one and is
        // refused, "Al" is just enough.
        QVERIFY(!canSaveName("A"));
        QVERIFY(!canSaveName("   "));
        QVERIFY(!canSaveName(" A "));
        QVERIFY(canSaveName("Al"));
        QVERIFY(canSaveName(" Ann "));
    }

    void password_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("can");
        // Several emoji joined into one picture, which count as a single grapheme although they
        // take 8 UTF-16 units. With seven more emoji the password has 8 graphemes and passes. With
        // six it has 7 and fails, even though its QString is 20 units long.
        const QString family = QString::fromUtf8("👨‍👩‍👧");
        QTest::addRow("7 graphemes") << "old" << "1234567" << "1234567" << false;
        QTest::addRow("8 graphemes") << "old" << "12345678" << "12345678" << true;
        QTest::addRow("8 emoji with a family") << "old" << (family + QString::fromUtf8("😀😀😀😀😀😀😀"))
                                                << (family + QString::fromUtf8("😀😀😀😀😀😀😀")) << true;
        QTest::addRow("7 emoji with a family") << "old" << (family + QString::fromUtf8("😀😀😀😀😀😀"))
                                                << (family + QString::fromUtf8("😀😀😀😀😀😀")) << false;
        // Passwords are not trimmed before they are compared, so a stray space makes the two
        // differ.
        QTest::addRow("trailing space in confirmation") << "old" << "12345678" << "12345678 " << false;
        // The same é, once as a single character and once as e with a combining accent. The two
        // spellings must count as equal, so plain code unit comparison would be wrong here.
        QTest::addRow("NFC against NFD") << "old" << QString::fromUtf8("caf\u00e9 1234") << QString::fromUtf8("cafe\u0301 1234") << true;
        // The current password only has to be non-empty; a single space is enough, and it is not
        // held to the length rule, as "old" shows.
        QTest::addRow("current a space") << " " << "12345678" << "12345678" << true;
        QTest::addRow("current empty") << "" << "12345678" << "12345678" << false;
        // Spaces are characters like any others, so eight of them are long enough. The trimming
        // used for names must not be applied here.
        QTest::addRow("spaces count") << "old" << "        " << "        " << true;
    }
    void password()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirm);
        QFETCH(bool, can);
        QCOMPARE(canSubmitPassword(current, next, confirm), can);
    }

    void statKinds()
    {
        // The raw names are lower case and are matched exactly, so "Words" gives nothing and does
        // not fall back to a default kind.
        QCOMPARE(rawValue(StatKind::Streak), "streak");
        QCOMPARE(statKindFromRaw("reviews"), std::optional(StatKind::Reviews));
        QCOMPARE(statKindFromRaw("Words"), std::nullopt);
    }
};

QTEST_MAIN(TstProfileRules)
#include "tst_profilerules.moc"
