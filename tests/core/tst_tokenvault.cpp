/*
 * Checks the vault that keeps an access and a refresh token on top of a secret store, both when
 * the store works and when it fails. The vault owns the fake store, but a SecretState shared with
 * the test lets it read the items and the log and switch failures on and off. Vault calls are
 * coroutines: run() finishes one before going on, while start() leaves several waiting in the
 * vault's queue. The home directory is moved to a temporary one first, so the last test can search
 * it for a leaked token.
 */
#include "BackendFixture.h"
#include "FakeSecretStore.h"
#include "FileScan.h"
#include "TaskRunner.h"

#include "core/net/APIClient.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using namespace vesk::test;

namespace {

// Turns a missing token into a visible word, so one QCOMPARE covers both cases. The vault is
// borrowed and must outlive the coroutine.
QCoro::Task<QString> readAccess(TokenVault *vault)
{
    const std::optional<QString> token = co_await vault->accessToken();
    co_return token.value_or(QStringLiteral("<none>"));
}

} // namespace

class TstTokenVault : public QObject
{
    Q_OBJECT

    QTemporaryDir home;

private Q_SLOTS:
    // QtTest runs this once before the other slots, so the paths are redirected before any vault
    // or client exists.
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    }

    void saveReadClearRoundTrip()
    {
        auto state = std::make_shared<SecretState>();
        TokenVault vault(std::make_unique<FakeSecretStore>(state));
        QCOMPARE(run(readAccess(&vault)).value, "<none>");
        QVERIFY(run(vault.save({"a1", "r1"})).ok());
        QCOMPARE(state->items.value("auth_token"), "a1");
        QCOMPARE(state->items.value("auth_refresh_token"), "r1");
        // Overwriting replaces in place: a write, never a delete first.
        QVERIFY(run(vault.save({"a2", "r2"})).ok());
        QCOMPARE(state->items.size(), 2);
        // Deleting before writing would leave a moment in which the store holds no session.
        QVERIFY(!state->log.join(',').contains("remove"));
        QCOMPARE(run(readAccess(&vault)).value, "a2");
        QVERIFY(run(vault.clear()).ok());
        QVERIFY(state->items.isEmpty());
        QCOMPARE(run(readAccess(&vault)).value, "<none>");

        // A new vault over the same store finds what the first one saved.
        state->items = {{"auth_token", "kept"}, {"auth_refresh_token", "kept-r"}};
        TokenVault restarted(std::make_unique<FakeSecretStore>(state));
        QCOMPARE(run(readAccess(&restarted)).value, "kept");
        // There are two layers here: the outer value is the finished result of the call, the inner
        // one is a token that may be absent.
        QCOMPARE(run(restarted.refreshToken()).value->value_or("<none>"), "kept-r");
    }

    // Every operation waits for the ones asked for before it, and flush() for all of them.
    void operationsRunOneAtATime()
    {
        auto state = std::make_shared<SecretState>();
        // The delay keeps the first operation busy while the others are asked for; otherwise they
        // might not have to queue.
        state->delay = 30ms;
        TokenVault vault(std::make_unique<FakeSecretStore>(state));
        QStringList order;
        auto save = start(vault.save({"a", "r"}));
        auto read = start(readAccess(&vault));
        auto clear = start(vault.clear());
        auto readAgain = start(readAccess(&vault));
        // No event loop has run since the first call, so the delayed store cannot have answered
        // and all four still count.
        QCOMPARE(vault.pendingOperations(), 4);
        auto flushed = run(vault.flush());
        QVERIFY(flushed.ok());
        QVERIFY(save->finished && clear->finished);
        QCOMPARE(vault.pendingOperations(), 0);
        // The first read was asked for after the save and before the clear, so it must see "a";
        // the second comes after the clear and finds nothing.
        QCOMPARE(*read->value, "a");
        QCOMPARE(*readAgain->value, "<none>");
        QCOMPARE(state->log, QStringList({"write auth_token=a", "write auth_refresh_token=r", "remove auth_token",
                                          "remove auth_refresh_token"}));
    }

    void failedReadCountsAsNoneAndIsAskedAgain()
    {
        auto state = std::make_shared<SecretState>();
        state->items = {{"auth_token", "a"}};
        state->failReads = true;
        TokenVault vault(std::make_unique<FakeSecretStore>(state));
        QSignalSpy warned(&vault, &TokenVault::sessionNotPersisted);
        QCOMPARE(run(readAccess(&vault)).value, "<none>");
        state->failReads = false;
        QCOMPARE(run(readAccess(&vault)).value, "a");
        QCOMPARE(warned.count(), 0);
    }

    void failingStoreKeepsTheSessionInMemory_data()
    {
        QTest::addColumn<bool>("failWrites");
        QTest::addColumn<bool>("failDeletes");
        QTest::addRow("writes fail") << true << false;
        QTest::addRow("deletes fail") << false << true;
    }
    void failingStoreKeepsTheSessionInMemory()
    {
        QFETCH(bool, failWrites);
        QFETCH(bool, failDeletes);
        auto state = std::make_shared<SecretState>();
        state->failWrites = failWrites;
        state->failDeletes = failDeletes;
        // A fixture of its own, since this class does not inherit one. The vault under test is the
        // one inside the client, so requests show which token is really in use.
        BackendFixture bed;
        QVERIFY(bed.startBackend({.store = std::make_unique<FakeSecretStore>(state)}));
        FakeBackend &fake = *bed.fake;
        APIClient &client = *bed.client;
        TokenVault *vault = &client.vault();
        // Connected before the first save, so an early warning is counted too.
        QSignalSpy warned(vault, &TokenVault::sessionNotPersisted);
        fake.on("GET", "/words", Response::data(QJsonArray{}));

        // An unusual string, so that finding it in a file can hardly be chance.
        const QByteArray secret = "tok-8d1f9a7c-secret";
        QVERIFY(run(vault->save({QString::fromLatin1(secret), "ref-8d1f9a7c"})).ok());
        QVERIFY(run(client.send({.path = "/words"})).ok());
        QCOMPARE(fake.requests().last().bearer(), QString::fromLatin1(secret));
        QVERIFY(run(vault->save({QString::fromLatin1(secret), "ref-2"})).ok());
        QVERIFY(run(vault->clear()).ok());
        QVERIFY(run(client.send({.path = "/words"})).ok());
        // With failing deletes the store still holds the token, yet the client must stop sending
        // it once the session is cleared.
        QVERIFY(!fake.requests().last().hasHeader("authorization"));

        // One warning per vault, however many operations fail: in the first row both saves meet a
        // failing write.
        QCOMPARE(warned.count(), 1);
        QVERIFY(vault->isMemoryOnly());
        // Keeping the session in memory must not mean writing the token to a plain file as a
        // substitute.
        QCOMPARE(filesContaining(home.path(), secret), QStringList());
    }
};

QTEST_GUILESS_MAIN(TstTokenVault)
#include "tst_tokenvault.moc"
