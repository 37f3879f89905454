/*
 * Runs AuthAPI calls against a fake HTTP back end and checks both directions: the path and JSON
 * body that go out, and the value or ApiError made from the answer. A test registers an answer
 * with fake->on(), passes the call to run(), then reads the outcome and the recorded requests. The
 * back end is started anew for each test and data row, so request counts begin at zero.
 * Registering the same method and path again replaces the earlier answer, which several tests use
 * to try two answers in turn.
 */
#include "BackendFixture.h"
#include "TaskRunner.h"

#include "auth/AuthAPI.h"

#include <QTest>

using namespace vesk;
using namespace vesk::auth;
using namespace vesk::test;

namespace {
const QJsonObject kUser{{"id", "u1"}, {"email", "ana@x.com"}, {"onboarding_completed", false}};
// The bare, snake-case form of an account answer; the decoding test also nests it under "data".
const QJsonObject kSession{{"user", kUser}, {"token", "a1"}, {"refresh_token", "r1"}};
} // namespace

// QObject has to stay the first base, since moc requires that under multiple inheritance.
class TstAuthApi : public QObject, protected BackendFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(startBackend());
    }
    // Also runs after a failed test, and after logoutNeverFails, which has already destroyed the
    // fake; stopBackend() must accept that.
    void cleanup()
    {
        stopBackend();
    }

    // Bodies are compared as whole objects, so an extra key fails a row just as a missing one
    // does. The "call" text selects a branch in the test below. A new row needs a branch there, or
    // ok stays false and the row fails.
    void requestBodiesAreExact_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addRow("signup") << "signup" << "/auth/signup"
                                << QJsonObject{{"email", "a@b.c"}, {"password", "p1"}, {"confirmPassword", "p2"}};
        // The caller passes only the email and the code; verifySignupOTP() adds the "signup" type
        // itself, whereas resendOTP() takes its type as an argument.
        QTest::addRow("verify signup") << "verifySignup" << "/auth/verify-otp"
                                       << QJsonObject{{"email", "a@b.c"}, {"code", "123456"}, {"type", "signup"}};
        QTest::addRow("resend reset") << "resend" << "/auth/resend-otp"
                                      << QJsonObject{{"email", "a@b.c"}, {"type", "password_reset"}};
        QTest::addRow("forgot") << "forgot" << "/auth/forgot-password" << QJsonObject{{"email", "a@b.c"}};
        QTest::addRow("reset") << "reset" << "/auth/reset-password"
                               << QJsonObject{{"email", "a@b.c"}, {"newPassword", "n"}, {"resetToken", "t"}};
        // Without a refresh token the key is left out altogether, not sent as null.
        QTest::addRow("logout without token") << "logoutNone" << "/auth/logout" << QJsonObject{};
        QTest::addRow("logout") << "logout" << "/auth/logout" << QJsonObject{{"refreshToken", "r"}};
        QTest::addRow("password") << "password" << "/auth/update-password"
                                  << QJsonObject{{"currentPassword", "c"}, {"newPassword", "n"}};
        // An empty list of interests is sent as an empty array. Onboarding sends all four fields,
        // unlike a profile update, which leaves out what is not set.
        QTest::addRow("onboarding, no interests")
            << "onboarding" << "/auth/onboarding"
            << QJsonObject{{"name", "Ana"}, {"native_lang_code", "ru"}, {"target_lang_level", "B1"}, {"interests", QJsonArray{}}};
        QTest::addRow("profile, name only") << "profileName" << "/auth/me" << QJsonObject{{"name", "Ana"}};
        // With nothing to change, a request still goes out, with an empty object as its body.
        QTest::addRow("profile, nothing") << "profileEmpty" << "/auth/me" << QJsonObject{};
    }
    void requestBodiesAreExact()
    {
        QFETCH(QString, call);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        // One answer serves all rows: it holds the user and the tokens that the different calls
        // look for, and each call picks what it needs. POST and PUT are both registered because
        // the profile and the other calls share this code.
        fake->on("POST", path, Response::json(QJsonObject{{"user", kUser}, {"reset_token", "t"}, {"token", "a"}, {"refreshToken", "r"}}));
        fake->on("PUT", path, Response::json(QJsonObject{{"user", kUser}}));
        bool ok = false;
        if (call == "signup")
            ok = run(AuthAPI::signUp("a@b.c", "p1", "p2", *client)).ok();
        else if (call == "verifySignup")
            ok = run(AuthAPI::verifySignupOTP("a@b.c", "123456", *client)).ok();
        else if (call == "resend")
            ok = run(AuthAPI::resendOTP("a@b.c", "password_reset", *client)).ok();
        else if (call == "forgot")
            ok = run(AuthAPI::forgotPassword("a@b.c", *client)).ok();
        else if (call == "reset")
            ok = run(AuthAPI::resetPassword("a@b.c", "n", "t", *client)).ok();
        else if (call == "logoutNone")
            ok = run(AuthAPI::logout(std::nullopt, *client)).ok();
        else if (call == "logout")
            ok = run(AuthAPI::logout(QString("r"), *client)).ok();
        else if (call == "password")
            ok = run(AuthAPI::updatePassword("c", "n", *client)).ok();
        else if (call == "onboarding")
            ok = run(AuthAPI::completeOnboarding({"Ana", "ru", "B1", {}}, *client)).ok();
        else if (call == "profileName")
            {
            ProfileUpdateBody b;
            b.name = "Ana";
            ok = run(AuthAPI::updateProfile(b, *client)).ok();
        }
        else if (call == "profileEmpty")
            ok = run(AuthAPI::updateProfile({}, *client)).ok();
        QVERIFY(ok);
        // Exactly one request: no refresh or retry came along with the call. It also guarantees
        // that the at(0) below has an element.
        QCOMPARE(fake->requests().size(), 1);
        const RecordedRequest r = fake->requests().at(0);
        QCOMPARE(r.path, path);
        QCOMPARE(r.json(), body);
        // The value must match exactly, so a charset suffix would fail.
        QCOMPARE(r.header("content-type"), "application/json");
    }

    // The three rows carry the same session in different shapes and must all decode to the same
    // values.
    void accountAnswersAreReadBareOrWrapped_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addRow("bare, snake case") << kSession;
        QTest::addRow("bare, camel case") << QJsonObject{{"user", kUser}, {"token", "a1"}, {"refreshToken", "r1"}};
        QTest::addRow("wrapped") << QJsonObject{{"data", kSession}};
    }
    void accountAnswersAreReadBareOrWrapped()
    {
        QFETCH(QJsonObject, answer);
        fake->on("POST", "/auth/signin", Response::json(answer));
        auto out = run(AuthAPI::signIn("ana@x.com", "pw", *client));
        QVERIFY(out.ok());
        QCOMPARE(out.value->token, "a1");
        QCOMPARE(out.value->refreshToken, "r1");
        QCOMPARE(out.value->user.onboardingCompleted, false);
        // None of the answers says whether the user is new, so this checks the default.
        QVERIFY(!out.value->isNewUser);
    }

    // Only id and email are required. Other fields may be missing, and "email_verified" may be
    // null, but a value of the wrong type fails the whole record instead of being dropped or
    // converted.
    void userRecordDecoding_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<bool>("decodes");
        QTest::addRow("only id and email") << QJsonObject{{"id", "u"}, {"email", "e"}} << true;
        QTest::addRow("null verified") << QJsonObject{{"id", "u"}, {"email", "e"}, {"email_verified", QJsonValue::Null}} << true;
        QTest::addRow("verified as text") << QJsonObject{{"id", "u"}, {"email", "e"}, {"email_verified", "true"}} << false;
        QTest::addRow("numeric id") << QJsonObject{{"id", 7}, {"email", "e"}} << false;
        QTest::addRow("no email") << QJsonObject{{"id", "u"}} << false;
        // One wrong element is enough: the list is not reduced to its valid entries.
        QTest::addRow("interests with a number") << QJsonObject{{"id", "u"}, {"email", "e"}, {"interests", QJsonArray{"a", 1}}} << false;
    }
    void userRecordDecoding()
    {
        QFETCH(QJsonObject, user);
        QFETCH(bool, decodes);
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user}}));
        auto out = run(AuthAPI::me(*client));
        QCOMPARE(out.ok(), decodes);
        // The server answered with success, so the failure has to be reported as a decoding error,
        // not as a server error.
        if (!decodes)
            QCOMPARE(out.errorAs<ApiError>()->kind(), ApiError::Kind::Decoding);
    }

    void userEqualityTellsEmptyFromAbsentInterests()
    {
        AuthUser a;
        a.id = "u";
        a.email = "e";
        AuthUser b = a;
        QCOMPARE(a, b);
        // Interests are optional: unset means that the server sent none, while an empty list is a
        // value of its own. Treating them as equal would hide a change from one to the other.
        b.interests = QList<QString>{};
        QVERIFY(!(a == b));
    }

    // An empty "token" column means that the call must fail. A null token counts as missing, just
    // like an absent one.
    void resetCodeNeedsItsToken_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("token");
        QTest::addRow("camel") << QJsonObject{{"resetToken", "t1"}} << "t1";
        QTest::addRow("snake") << QJsonObject{{"reset_token", "t2"}} << "t2";
        QTest::addRow("wrapped") << QJsonObject{{"data", QJsonObject{{"reset_token", "t3"}}}} << "t3";
        QTest::addRow("null") << QJsonObject{{"resetToken", QJsonValue::Null}} << "";
        QTest::addRow("empty") << QJsonObject{} << "";
    }
    void resetCodeNeedsItsToken()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, token);
        fake->on("POST", "/auth/verify-otp", Response::json(answer));
        auto out = run(AuthAPI::verifyResetOTP("a@b.c", "123456", *client));
        if (token.isEmpty()) {
            QVERIFY(!out.ok());
            // message() names the exact cause, while description() gives the general sentence
            // about an unreadable answer.
            QCOMPARE(out.errorAs<ApiError>()->message(), std::optional<QString>("Missing reset token"));
            QCOMPARE(out.errorAs<ApiError>()->description(), "The server’s answer couldn’t be read.");
        } else {
            QVERIFY(out.ok());
            QCOMPARE(*out.value, token);
        }
        // Checked for both outcomes. Signup codes go to the same path, so the type is what tells
        // the server which kind of code this is.
        QCOMPARE(fake->requests().at(0).json().value("type").toString(), "password_reset");
    }

    void signUpAcceptsAnySuccessBody()
    {
        // Neither an answer without a body nor one with plain text is JSON, so signUp() can depend
        // only on the success status.
        fake->on("POST", "/auth/signup", Response::empty(204));
        QVERIFY(run(AuthAPI::signUp("a", "b", "c", *client)).ok());
        fake->on("POST", "/auth/signup", Response::text(201, "created"));
        QVERIFY(run(AuthAPI::signUp("a", "b", "c", *client)).ok());
    }

    void logoutNeverFails()
    {
        // Covers two kinds of failure: a server that answers with an error, and below, one that
        // cannot be reached. Both must come back as ok, so signing out does not hinge on the
        // server.
        fake->on("POST", "/auth/logout", Response::error(500, "down"));
        QVERIFY(run(AuthAPI::logout(QString("r"), *client)).ok());
        // Destroys the server while the client keeps its address, so the next call fails to
        // connect.
        fake.reset(); // nobody listens any more
        QVERIFY(run(AuthAPI::logout(QString("r"), *client)).ok());
    }

    void signInRefusalIsNotASessionProblem()
    {
        TokenPair stored{"a0", "r0"};
        // With a stored pair a refresh is possible, so the count of 0 below shows that signIn()
        // does not attempt one.
        QVERIFY(run(client->vault().save(stored)).ok());
        fake->on("POST", "/auth/refresh-token", Response::error(401, "expired"));
        fake->on("POST", "/auth/signin", Response::error(401, "Wrong password"));
        auto out = run(AuthAPI::signIn("a", "b", *client));
        QCOMPARE(out.errorAs<ApiError>()->status(), 401);
        // The server's own wording has to reach the user, since a 401 here means wrong credentials
        // and not an expired session.
        QCOMPARE(out.errorAs<ApiError>()->description(), "Wrong password");
        QCOMPARE(fake->count("POST", "/auth/refresh-token"), 0);

        // The contrast: a 401 on a call made within a session does try a refresh. That refresh is
        // refused too, so the call ends as Unauthorized after exactly one attempt. The counts add
        // up within the test, so this part has to follow the sign-in part.
        fake->on("POST", "/auth/update-password", Response::error(401, "no"));
        auto changed = run(AuthAPI::updatePassword("a", "b", *client));
        QCOMPARE(changed.errorAs<ApiError>()->kind(), ApiError::Kind::Unauthorized);
        QCOMPARE(fake->count("POST", "/auth/refresh-token"), 1);
    }

    void listsAreWrapped()
    {
        fake->on("GET", "/languages", Response::data(QJsonArray{QJsonObject{{"id", 1}, {"name", "Russian"}, {"native_name", "Русский"}, {"code", "ru"}}}));
        auto out = run(AuthAPI::languages(*client));
        QVERIFY(out.ok());
        QCOMPARE(out.value->at(0).nativeName, "Русский");

        // The entry lacks "native_name", and that one gap fails the whole list instead of skipping
        // the entry.
        fake->on("GET", "/languages", Response::data(QJsonArray{QJsonObject{{"id", 1}, {"name", "Russian"}, {"code", "ru"}}}));
        QCOMPARE(run(AuthAPI::languages(*client)).errorAs<ApiError>()->kind(), ApiError::Kind::Decoding);

        // Even an empty array is refused when it comes bare: it must give a decoding error, not an
        // empty list of topics.
        fake->on("GET", "/feed/topics", Response::json(QJsonArray{}));
        QCOMPARE(run(AuthAPI::feedTopics(*client)).errorAs<ApiError>()->kind(), ApiError::Kind::Decoding);
        fake->on("GET", "/feed/topics", Response::data(QJsonArray{QJsonObject{{"slug", "travel"}, {"label", "Travel"}, {"emoji", "✈️"}}}));
        QCOMPARE(run(AuthAPI::feedTopics(*client)).value->at(0).slug, "travel");
    }
};

QTEST_GUILESS_MAIN(TstAuthApi)
#include "tst_authapi.moc"
