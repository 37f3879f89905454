// Runs against a real gnome-keyring Secret Service started by with-keyring.sh; the CTest entries
// run it twice, once with an unlocked keyring and once with none that can take a write.
#include "BackendFixture.h"
#include "FileScan.h"
#include "ProcessWaits.h"
#include "TaskRunner.h"

#include "core/net/APIClient.h"
#include "platform/KeychainSecretStore.h"
#include "platform/SecretReadAhead.h"

#include <QSignalSpy>
#include <QTest>

using namespace vesk;
using namespace vesk::test;
using platform::KeychainSecretStore;
using platform::SecretReadAhead;

namespace {

std::unique_ptr<TokenVault> makeVault()
{
    return std::make_unique<TokenVault>(std::make_unique<KeychainSecretStore>());
}

QCoro::Task<QString> readBoth(TokenVault *vault)
{
    const std::optional<QString> access = co_await vault->accessToken();
    const std::optional<QString> refresh = co_await vault->refreshToken();
    co_return access.value_or("<none>") + "|" + refresh.value_or("<none>");
}

} // namespace

class TstKeychain : public QObject
{
    Q_OBJECT

    QByteArray mode;

private Q_SLOTS:
    void initTestCase()
    {
        mode = qgetenv("VESK_KEYRING");
        if (mode == "missing")
            QSKIP("gnome-keyring-daemon is not installed");
        QVERIFY2(mode == "unlocked" || mode == "locked", "run through tests/platform/with-keyring.sh");
        // The keyring started for the test is the keychain, whatever desktop runs the tests.
        for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "QTKEYCHAIN_BACKEND"})
            qunsetenv(name);
    }

    void saveReadOverwriteDeleteAndRestart()
    {
        if (mode != "unlocked")
            QSKIP("needs the unlocked keyring");
        {
            auto vault = makeVault();
            QSignalSpy warned(vault.get(), &TokenVault::sessionNotPersisted);
            QCOMPARE(run(readBoth(vault.get())).value, "<none>|<none>");
            QVERIFY(run(vault->save({"access-1", "refresh-1"})).ok());
            QCOMPARE(run(readBoth(vault.get())).value, "access-1|refresh-1");
            QVERIFY(run(vault->save({"access-2 ✓", "refresh-2"})).ok());
            QCOMPARE(warned.count(), 0);
        }
        {
            // A new vault (the next run of the program) reads what the last one saved.
            auto restarted = makeVault();
            QCOMPARE(run(readBoth(restarted.get())).value, "access-2 ✓|refresh-2");
            QVERIFY(run(restarted->clear()).ok());
            QVERIFY(!restarted->isMemoryOnly());
        }
        {
            auto afterSignOut = makeVault();
            QCOMPARE(run(readBoth(afterSignOut.get())).value, "<none>|<none>");
            QVERIFY(run(afterSignOut->clear()).ok()); // deleting what is not there is fine
            QVERIFY(!afterSignOut->isMemoryOnly());
        }
        // Overwriting kept one item per key: the store itself agrees.
        KeychainSecretStore store;
        const auto missing = run(store.read(TokenVault::kAccessKey));
        QCOMPARE(missing.value->status, SecretStore::Status::NotFound);
    }

    // The token read ahead as the process starts answers the first read; later reads, and any
    // read after a write, go to the keyring again.
    void readAheadAnswersTheFirstReadOnly()
    {
        if (mode != "unlocked")
            QSKIP("needs the unlocked keyring");
        const QString service = QString::fromLatin1(KeychainSecretStore::kService);
        const QString access = QString::fromLatin1(TokenVault::kAccessKey);
        KeychainSecretStore plain;
        QVERIFY(run(plain.write(access, "access-early ✓")).value.value_or(false));

        std::shared_ptr<SecretReadAhead> ahead = SecretReadAhead::start(service, {access, "no-such-key"});
        QVERIFY(ahead);
        KeychainSecretStore store(service, ahead);
        // Changed behind the read's back once it is in: the first read still gives what was read.
        QCOMPARE(run(ahead->take("not-asked-for", std::chrono::milliseconds(kProcessWaitMs))).value->outcome, SecretReadAhead::Outcome::Unknown);
        QVERIFY(run(plain.write(access, "access-later")).value.value_or(false));
        const auto first = run(store.read(access));
        QCOMPARE(first.value->status, SecretStore::Status::Ok);
        QCOMPARE(first.value->value, "access-early ✓");
        QCOMPARE(run(store.read(access)).value->value, "access-later");
        QCOMPARE(run(store.read("no-such-key")).value->status, SecretStore::Status::NotFound);

        // A write through the store makes what was read ahead stale.
        std::shared_ptr<SecretReadAhead> again = SecretReadAhead::start(service, {access});
        KeychainSecretStore restarted(service, again);
        QVERIFY(run(restarted.write(access, "access-written")).value.value_or(false));
        QCOMPARE(run(restarted.read(access)).value->value, "access-written");
        QVERIFY(run(restarted.remove(access)).value.value_or(false));
        QCOMPARE(run(restarted.read(access)).value->status, SecretStore::Status::NotFound);
    }

    // Where QtKeychain keeps its items elsewhere (KWallet in a KDE session, or as told), nothing
    // is read ahead and QtKeychain answers every read.
    void readAheadOnlyWhereTheKeychainIsTheSecretService_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("readsAhead");
        QTest::newRow("Plasma") << QByteArray("XDG_CURRENT_DESKTOP") << QByteArray("KDE") << false;
        QTest::newRow("KDE session") << QByteArray("KDE_FULL_SESSION") << QByteArray("true") << false;
        QTest::newRow("plasma login") << QByteArray("DESKTOP_SESSION") << QByteArray("plasmawayland") << false;
        QTest::newRow("told KWallet") << QByteArray("QTKEYCHAIN_BACKEND") << QByteArray("kwallet5") << false;
        QTest::newRow("told libsecret") << QByteArray("QTKEYCHAIN_BACKEND") << QByteArray("libsecret") << true;
        QTest::newRow("GNOME") << QByteArray("XDG_CURRENT_DESKTOP") << QByteArray("GNOME") << true;
    }
    void readAheadOnlyWhereTheKeychainIsTheSecretService()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(bool, readsAhead);
        const QByteArray before = qgetenv(variable.constData());
        const bool had = qEnvironmentVariableIsSet(variable.constData());
        qputenv(variable.constData(), value);
        const std::shared_ptr<SecretReadAhead> ahead = SecretReadAhead::start("app.vesk.Test", {"k"});
        had ? qputenv(variable.constData(), before) : qunsetenv(variable.constData());
        QCOMPARE(bool(ahead), readsAhead);
        if (ahead)
            QCOMPARE(run(ahead->take("k", std::chrono::milliseconds(kProcessWaitMs))).value->outcome, SecretReadAhead::Outcome::Absent);
    }

    void lockedKeyringKeepsTheSessionInMemory()
    {
        if (mode != "locked")
            QSKIP("needs the keyring without an unlocked collection");
        BackendFixture bed;
        QVERIFY(bed.startBackend({.store = std::make_unique<KeychainSecretStore>()}));
        FakeBackend &fake = *bed.fake;
        APIClient &client = *bed.client;
        fake.on("GET", "/auth/me", Response::json(QJsonObject{}));
        TokenVault *vault = &client.vault();
        QSignalSpy warned(vault, &TokenVault::sessionNotPersisted);

        const QByteArray secret = "tok-5e2b77c1-never-on-disk";
        QVERIFY(run(vault->save({QString::fromLatin1(secret), "ref-5e2b77c1"}), 30000).ok());
        QCOMPARE(warned.count(), 1);
        QVERIFY(vault->isMemoryOnly());
        auto *store = static_cast<KeychainSecretStore *>(&vault->store());
        qInfo() << "keyring error" << store->lastError() << store->lastErrorText();

        QVERIFY(run(client.send({.path = "/auth/me"})).ok());
        QCOMPARE(fake.requests().last().bearer(), QString::fromLatin1(secret));
        QVERIFY(run(vault->save({QString::fromLatin1(secret), "ref-2"}), 30000).ok());
        QCOMPARE(warned.count(), 1);
        QCOMPARE(filesContaining(QDir::homePath(), secret), QStringList());
        QCOMPARE(filesContaining(qEnvironmentVariable("XDG_RUNTIME_DIR"), secret), QStringList());
    }
};

QTEST_GUILESS_MAIN(TstKeychain)
#include "tst_keychain.moc"
