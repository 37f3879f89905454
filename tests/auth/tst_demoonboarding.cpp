/*
 * Takes a newly confirmed demo account through onboarding with the real account calls, then reads
 * the user back to see that the answers were stored. The rules for a submitted body are checked
 * apart from that, by passing JSON objects straight to DemoOnboarding::bodyProblem(). A last test
 * asks for a list without a session and expects a refusal. Tests that need a learner call
 * signUpNewLearner() first, since init() leaves nobody signed in.
 */
#include "BackendFixture.h"
#include "TaskRunner.h"
#include "demo/DemoOnboarding.h"

#include "auth/AuthAPI.h"
#include "auth/AuthStore.h"
#include "core/settings/Drafts.h"
#include "core/net/APIClient.h"

#include <QJsonArray>
#include <QTest>

using namespace vesk;
using namespace vesk::auth;
using namespace vesk::test;

// The demo mode's onboarding driven through the real account calls.
class TstDemoOnboarding : public QObject, protected BackendFixture
{
    Q_OBJECT

    std::unique_ptr<DemoBackend> demo;
    Drafts drafts; // outlives the store
    std::unique_ptr<AuthStore> store;

    // A new account confirmed by its code: signed in and not onboarded yet.
    void signUpNewLearner()
    {
        QString email = QStringLiteral("new@vesk.app");
        QString password = QStringLiteral("password1");
        QVERIFY(run(AuthAPI::signUp(email, password, password, *client)).ok());
        auto session = run(AuthAPI::verifySignupOTP(email, QString::fromLatin1(DemoBackend::kCode), *client));
        QVERIFY(session.ok());
        // Applying the session is what signs the client in; without it the list calls are refused
        // as Unauthorized, as the last test shows.
        QVERIFY(run(store->apply(*session.value)).ok());
        QVERIFY(store->needsOnboarding());
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startBackend());
        demo = std::make_unique<DemoBackend>(*fake);
        store = std::make_unique<AuthStore>(*client, drafts);
    }
    void cleanup()
    {
        store.reset();
        demo.reset();
        stopBackend();
    }

    void listsAndCompletion()
    {
        signUpNewLearner();
        auto languages = run(AuthAPI::languages(*client));
        QVERIFY(languages.ok());
        QStringList codes;
        for (const Language &l : *languages.value)
            codes.append(l.code);
        QVERIFY(codes.contains("ru") && codes.contains("en") && codes.size() > 2);
        auto topics = run(AuthAPI::feedTopics(*client));
        QVERIFY(topics.ok());
        // The size is also a precondition for the three topics picked by index below.
        QVERIFY(topics.value->size() >= 12);
        for (const FeedTopic &t : *topics.value)
            QVERIFY(!t.emoji.isEmpty() && !t.label.isEmpty());

        // The slugs come from the served list because an unknown slug makes the body invalid.
        OnboardingBody body{QStringLiteral("Ana"), QStringLiteral("ru"), QStringLiteral("B2"),
                            {topics.value->at(0).slug, topics.value->at(1).slug, topics.value->at(2).slug}};
        auto user = run(AuthAPI::completeOnboarding(body, *client));
        QVERIFY(user.ok());
        // Comparing with a filled optional makes a missing field fail as well as a false one.
        QCOMPARE(user.value->onboardingCompleted, std::optional<bool>(true));
        QCOMPARE(user.value->name, std::optional<QString>("Ana"));
        QCOMPARE(user.value->interests->size(), 3);
        // Asks the backend again, so the stored user is checked and not just the answer to the
        // submission.
        auto me = run(AuthAPI::me(*client));
        QVERIFY(me.ok());
        QCOMPARE(me.value->targetLangLevel, std::optional<QString>("B2"));

        // Signing in again later finds the onboarding done.
        auto again = run(AuthAPI::signIn(QStringLiteral("new@vesk.app"), QStringLiteral("password1"), *client));
        QVERIFY(again.ok());
        QCOMPARE(again.value->user.onboardingCompleted, std::optional<bool>(true));
    }

    void refusesBadBodies_data()
    {
        QTest::addColumn<QJsonObject>("body");
        // An empty interests array is valid, while leaving the key out is not. The bad rows differ
        // from this body in one point, so a failing row names the rule that broke.
        const QJsonObject good{{"name", "Ana"}, {"native_lang_code", "en"}, {"target_lang_level", "A1"}, {"interests", QJsonArray{}}};
        QTest::newRow("good") << good;
        QJsonObject b = good;
        b.remove("interests");
        QTest::newRow("missing interests") << b;
        // Starting again from good keeps the previous row's change out of this one.
        b = good;
        b.insert("extra", 1);
        QTest::newRow("extra key") << b;
        b = good;
        // Inserting under an existing key replaces its value, so the set of keys stays right and
        // the level alone is wrong.
        b.insert("target_lang_level", "D1");
        QTest::newRow("unknown level") << b;
        b = good;
        b.insert("native_lang_code", "de");
        QTest::newRow("unsupported language") << b;
        b = good;
        b.insert("interests", QJsonArray{"no-such-topic"});
        QTest::newRow("unknown topic") << b;
        b = good;
        // Two spaces are not an empty string, so this row passes only if blanks are disregarded.
        b.insert("name", "  ");
        QTest::newRow("blank name") << b;
    }
    void refusesBadBodies()
    {
        QFETCH(QJsonObject, body);
        // The row's name decides the expectation: an empty problem text for "good", a non-empty
        // one for the other rows. Renaming that row would turn its check round.
        const bool good = QByteArray(QTest::currentDataTag()) == "good";
        QCOMPARE(DemoOnboarding::bodyProblem(body).isEmpty(), good);
    }

    void listsNeedASignedInLearner()
    {
        auto languages = run(AuthAPI::languages(*client));
        QVERIFY(!languages.ok());
        QCOMPARE(languages.errorAs<ApiError>()->kind(), ApiError::Kind::Unauthorized);
    }
};

QTEST_MAIN(TstDemoOnboarding)
#include "tst_demoonboarding.moc"
