// Runs against a real gnome-keyring Secret Service started by with-keyring.sh; the CTest entries
// run it twice, once with an unlocked keyring and once with none that can take a write.
#include "BackendFixture.h"
#include "FileScan.h"
#include "TaskRunner.h"

#include "core/net/APIClient.h"
#include "platform/KeychainSecretStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace vesk;
using namespace vesk::test;
using platform::KeychainSecretStore;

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
