/*
 * Runs an updater against a fake HTTP back end, and checks what reaches the dialog signal, the
 * badge, the defaults file and, where notices matter, a fake notification server on the session
 * bus. The back end, the texts and the feed address live for the whole run, so a test that reads
 * the feed first registers its own answer for /feed.json, while its defaults file is new. A check
 * is driven in two ways: scheduledCheck() is run to its end as a task, and checkForUpdates() needs
 * start() first and reports through showResult. Tests about timing put a virtual clock under the
 * back end or the updater, so delays pass only when the test advances them.
 */
#include "core/i18n/Localization.h"
#include "core/settings/Defaults.h"
#include "update/AppUpdater.h"
#include "update/ui/UpdateDialog.h"
#include "update/UpdateFeed.h"
#include "platform/Notifier.h"

#include "FakeBackend.h"
#include "FakeNotifications.h"
#include "TaskRunner.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using namespace vesk::update;
using vesk::update::ui::UpdateDialog;
using vesk::update::ui::UpdateDialogPresenter;
using vesk::test::FakeBackend;
using vesk::test::FakeNotifications;
using vesk::test::Response;


namespace {
// Undefined notes leave the key out altogether, while any other value is written as it is, even
// one of the wrong kind: passing 5 gives "notes":5.
QByteArray feed(const QString &version, const QString &url = QStringLiteral("https://vesk.app/download"),
                const QJsonValue &notes = QJsonValue::Undefined)
{
    QJsonObject o{{"version", version}, {"url", url}};
    if (!notes.isUndefined())
        o.insert("notes", notes);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// One updater with everything it borrows: a defaults file in a temporary folder, a notifier
// (the desktop one when a notification server is given, else the silent one) and a badge.
struct Rig
{
    // The order of the members matters: the updater takes references to the three above it, so it
    // must be built last and destroyed first.
    Defaults defaults;
    std::unique_ptr<platform::Notifier> notifier;
    platform::LauncherBadge badge;
    AppUpdater updater;

    // An invalid feed address leaves the defaults file untouched. A second rig over the same file
    // therefore keeps the address the first one stored, which is how a restart is played.
    Rig(const QString &defaultsFile, const QUrl &feedUrl, bool desktopNotices, AppUpdater::Options options = quick())
        : defaults(defaultsFile)
        , notifier(desktopNotices ? std::unique_ptr<platform::Notifier>(new platform::FreedesktopNotifier())
                                  : std::unique_ptr<platform::Notifier>(new platform::SilentNotifier()))
        , updater(defaults, *notifier, badge, options)
    {
        // The updater already exists when the address is stored, so the tests count on it reading
        // the key when it needs it and not in its constructor.
        if (feedUrl.isValid())
            defaults.set(AppUpdater::kFeedUrlKey, feedUrl.toString());
        // Acts as a program without focus, so a scheduled find goes to the notice and the badge.
        // With a probe that answers true it goes to showResult instead.
        updater.setFocusProbe([] { return false; });
    }

    static AppUpdater::Options quick()
    {
        AppUpdater::Options o;
        // The feeds' versions are measured against this one: 1.3 is newer, 1.2 is the same and
        // 1.1.9 is older.
        o.currentVersion = QStringLiteral("1.2.0");
        o.requestTimeout = std::chrono::seconds(5);
        return o;
    }
};
} // namespace

class TstUpdate : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // One server for all tests. Registering a path again replaces its answer, as the notice test
    // does when it moves from 2.0.0 to 2.1.
    FakeBackend m_backend;
    Localization m_texts; // the shipped tables
    QUrl m_feedUrl;
    int m_file = 0;

    // The counter goes up before it is used, so the names run defaults-1.json, defaults-2.json and
    // so on. A test that needs the same settings twice must keep the returned path, since a second
    // call names another file.
    QString freshDefaults() { return m_dir.filePath(QStringLiteral("defaults-%1.json").arg(++m_file)); }

    // Only reports the state of the bus. QSKIP returns from the function it stands in, so it has
    // to be in the test itself; here it would leave the caller running.
    bool requireBus()
    {
        if (!QDBusConnection::sessionBus().isConnected()) {
            return false;
        }
        return true;
    }

private Q_SLOTS:
    // The back end must be listening before its base address is read, because the feed address is
    // built from it. A failed QVERIFY here makes Qt Test skip all the test functions.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(m_backend.listen());
        FakeBackend::trustTestAuthority();
        m_feedUrl = QUrl(m_backend.baseUrl().toString() + QStringLiteral("/feed.json"));
        m_texts.setCurrentLang(AppLang::en);
        // The code under test and the expected texts then read the same tables, so comparing with
        // m_texts.text() holds.
        Localization::setShared(&m_texts);
    }

    // The shared pointer leads to a member of this object, so it is taken back before the object
    // goes.
    void cleanupTestCase() { Localization::setShared(nullptr); }

    // Request counts in the tests are absolute, such as 1 after a single check, so the log has to
    // start empty for each row.
    void init() { m_backend.clearRequests(); }

    // The rows mark the limits: one to four parts, and up to six digits in a part. So 999999.0
    // passes, while 1234567 has seven digits and 1.2.3.4.5 has five parts.
    void versions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        for (const char *ok : {"1", "1.4", "1.4.0", "2.10.3.7", "0.0.1", "999999.0"})
            QTest::addRow("%s", ok) << ok << true;
        // One row is written in Arabic-Indic digits. Unicode counts them as digits, so a parser
        // that asks QChar::isDigit() would let them through; the row holds it to ASCII. Spaces at
        // either end are refused too, not trimmed.
        for (const char *bad : {"", "latest", "1..2", ".1", "1.", " 1.2", "1.2 ", "v1.2", "1.2.3.4.5", "1234567",
                                "99999999999999999999", "1.2-beta", "1,2", "١.٢", "<b>1</b>"})
            QTest::addRow("bad %s", bad) << bad << false;
    }

    void versions()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(Version::parse(text).has_value(), valid);
    }

    // Parts compare as numbers, not as text, so 1.10 comes after 1.9. A missing part counts as
    // zero: 1.4 equals 1.4.0, and 1.2 is below 1.2.0.1.
    void versionOrder()
    {
        // Dereferences the parse result unchecked, so only texts that Version::parse() accepts may
        // be passed.
        auto v = [](const char *t) { return *Version::parse(QString::fromLatin1(t)); };
        QVERIFY(v("1.9") < v("1.10"));
        QVERIFY(v("1.4") == v("1.4.0"));
        QVERIFY(v("1.99.99") < v("2"));
        QVERIFY(v("1.2") < v("1.2.0.1"));
        // Equal versions must not be less than each other either, or the same version would look
        // like an update.
        QVERIFY(!(v("1.2") < v("1.2.0")));
    }

    // The version and the link are both required and a fault in either refuses the whole feed. The
    // notes are optional, so a bad value there costs only the notes.
    void feeds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addRow("good") << feed("2.0.1") << true;
        // Plain http is accepted for a loopback host. The "http link" row uses the same scheme
        // with a public host and is refused.
        QTest::addRow("loopback http link") << feed("2.0", "http://127.0.0.1:9/dl") << true;
        QTest::addRow("notes of the wrong kind are dropped") << feed("2.0", "https://x.org/", 5) << true;
        QTest::addRow("malformed") << QByteArray("{\"version\": \"2.0\", \"url\": ") << false;
        QTest::addRow("html") << QByteArray("<html><body>Moved</body></html>") << false;
        QTest::addRow("array") << QByteArray("[{\"version\": \"2.0\", \"url\": \"https://x.org/\"}]") << false;
        QTest::addRow("no url") << QByteArray("{\"version\": \"2.0\"}") << false;
        // The version must be a string. As a JSON number 2.10 and 2.1 would be the same value.
        QTest::addRow("version a number") << QByteArray("{\"version\": 2.0, \"url\": \"https://x.org/\"}") << false;
        QTest::addRow("http link") << feed("2.0", "http://vesk.app/download") << false;
        QTest::addRow("javascript link") << feed("2.0", "javascript:alert(1)") << false;
        QTest::addRow("file link") << feed("2.0", "file:///etc/passwd") << false;
        // The scheme is fine here; the user name and password in front of the host are what refuse
        // it.
        QTest::addRow("link with credentials") << feed("2.0", "https://user:pw@vesk.app/") << false;
        QTest::addRow("absurd version") << feed("99999999999999999999.1") << false;
        QTest::addRow("words for a version") << feed("the newest") << false;
    }

    void feeds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(parseFeed(bytes).has_value(), valid);
    }

    // Notes that are too long are cut, not refused: 10000 characters go in and exactly
    // kMaxNotesLength come out, with the feed still valid.
    void notesAreKeptShort()
    {
        const auto info = parseFeed(feed("2.0", "https://x.org/", QString(10000, QLatin1Char('n'))));
        QVERIFY(info);
        QCOMPARE(info->notes.size(), kMaxNotesLength);
    }

    // The first find of 2.0.0 posts a notice, sets the badge and stores the version in the
    // defaults. Later checks compare with that stored version, so neither a repeat nor a restart
    // posts again, and only 2.1 brings the second notice.
    void backgroundFindPostsOneNoticePerVersion()
    {
        if (!requireBus())
            QSKIP("no session bus (run under dbus-run-session)");
        // Stands outside both rigs, so its count of notices runs on over the restart: still 1
        // after it, then 2 with the new version.
        FakeNotifications server;
        QVERIFY(server.start());
        m_backend.on("GET", "/feed.json", Response::text(200, feed("2.0.0"), "application/json"));
        const QString file = freshDefaults();
        {
            Rig rig(file, m_feedUrl, true);
            QVERIFY(test::run(rig.updater.scheduledCheck()).ok());
            QVERIFY(server.waitForNotifyCalls(1));
            const auto notice = server.notices().constFirst();
            QCOMPARE(notice.summary, m_texts.text("macHome.updateTitle"));
            QVERIFY(notice.body.contains(QLatin1String("2.0.0")));
            QCOMPARE(rig.badge.label(), "1");
            QCOMPARE(rig.defaults.string(AppUpdater::kNotifiedVersionKey), QString("2.0.0"));

            QVERIFY(test::run(rig.updater.scheduledCheck()).ok()); // same version again
            // The second check did ask the feed again; it is only the notice that is held back.
            QCOMPARE(m_backend.count("GET", "/feed.json"), 2);
        }
        {
            Rig restarted(file, QUrl(), true); // a new run over the same defaults file
            QVERIFY(test::run(restarted.updater.scheduledCheck()).ok());
            // The third request also shows that the feed address came from the defaults file,
            // since this rig was given none.
            QCOMPARE(m_backend.count("GET", "/feed.json"), 3);
            QTest::qWait(100); // a real session bus: a second notice would come in its own time, with no later event to wait for
            QCOMPARE(server.notifyCalls(), 1);
            // The badge belongs to the new rig and starts empty. A version already noticed does
            // not set it again.
            QCOMPARE(restarted.badge.label(), "");

            m_backend.on("GET", "/feed.json", Response::text(200, feed("2.1"), "application/json"));
            QVERIFY(test::run(restarted.updater.scheduledCheck()).ok());
            QVERIFY(server.waitForNotifyCalls(2));
            QVERIFY(server.notices().at(1).body.contains(QLatin1String("2.1")));
        }
    }

    // The running version is 1.2.0, so "1.2" counts as the same one.
    void userCheckShowsTheResultAndNeverPostsTheNotice_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<CheckOutcome>("outcome");
        QTest::addRow("newer") << feed("1.3") << CheckOutcome::Available;
        QTest::addRow("same") << feed("1.2") << CheckOutcome::UpToDate;
        QTest::addRow("older") << feed("1.1.9") << CheckOutcome::UpToDate;
        QTest::addRow("malformed") << QByteArray("{oops") << CheckOutcome::Failed;
    }

    // The result comes only through showResult, marked as asked for by the user. Even when a newer
    // version is found, no notice is posted and the key for the noticed version stays unset.
    void userCheckShowsTheResultAndNeverPostsTheNotice()
    {
        QFETCH(QByteArray, answer);
        QFETCH(CheckOutcome, outcome);
        if (!requireBus())
            QSKIP("no session bus (run under dbus-run-session)");
        FakeNotifications server;
        QVERIFY(server.start());
        m_backend.on("GET", "/feed.json", Response::text(200, answer, "application/json"));
        Rig rig(freshDefaults(), m_feedUrl, true);
        rig.updater.start();
        // The spy has to be in place before the check begins, so that the signal cannot be missed.
        QSignalSpy shown(&rig.updater, &AppUpdater::showResult);
        rig.updater.checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 5000);
        const auto result = shown.at(0).at(0).value<CheckResult>();
        QCOMPARE(result.outcome, outcome);
        QVERIFY(result.userInitiated);
        QTest::qWait(100); // a real session bus: a second notice would come in its own time, with no later event to wait for
        QCOMPARE(server.notifyCalls(), 0);
        QCOMPARE(rig.defaults.contains(AppUpdater::kNotifiedVersionKey), false);
    }

    // The feed over HTTPS, as the program asks for it: read when its certificate is trusted; an
    // expired, wrong-host or untrusted one fails the check before any request goes out.
    void secureFeeds_data()
    {
        QTest::addColumn<FakeBackend::Certificate>("certificate");
        QTest::addColumn<CheckOutcome>("outcome");
        QTest::addRow("trusted") << FakeBackend::Certificate::Trusted << CheckOutcome::Available;
        QTest::addRow("expired") << FakeBackend::Certificate::Expired << CheckOutcome::Failed;
        QTest::addRow("for another host") << FakeBackend::Certificate::WrongHost << CheckOutcome::Failed;
        QTest::addRow("from an unknown authority") << FakeBackend::Certificate::Untrusted << CheckOutcome::Failed;
    }
    void secureFeeds()
    {
        QFETCH(FakeBackend::Certificate, certificate);
        QFETCH(CheckOutcome, outcome);
        // The certificate goes with the listening server, so each row needs a back end of its own
        // beside the shared one.
        FakeBackend secure;
        QVERIFY(secure.listenSecure(certificate));
        secure.on("GET", "/feed.json", Response::text(200, feed("1.3"), "application/json"));
        Rig rig(freshDefaults(), QUrl(secure.baseUrl().toString() + QStringLiteral("/feed.json")), false);
        rig.updater.start();
        QSignalSpy shown(&rig.updater, &AppUpdater::showResult);
        rig.updater.checkForUpdates();
        // Twice the rig's request timeout of 5 seconds, so a check that ends by timing out would
        // still report within the wait.
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
        QCOMPARE(shown.at(0).at(0).value<CheckResult>().outcome, outcome);
        QCOMPARE(secure.count("GET", "/feed.json"), outcome == CheckOutcome::Available ? 1 : 0);
        // Holds for the failed rows too: a check that ends badly must not leave the updater busy.
        QVERIFY(rig.updater.canCheck());
    }

    // The versions offered are 9.x, far above 1.2.0, so a notice would be due if a feed were
    // accepted. What stops it is the one fault in each row.
    void unusableFeedsPostNothing_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addRow("malformed") << Response::text(200, "{\"version\": \"9.0\"", "application/json");
        QTest::addRow("http download link") << Response::text(200, feed("9.0", "http://evil.example/x"), "application/json");
        QTest::addRow("absurd version") << Response::text(200, feed("9.0.0.0.0.0.0"), "application/json");
        QTest::addRow("server error") << Response::error(500, "down");
        // Leading spaces are valid JSON whitespace, so this body would parse. It is refused for
        // its size alone, as the padding by itself is 10 bytes over the limit.
        QTest::addRow("huge") << Response::text(200, QByteArray(kMaxFeedBytes + 10, ' ') + feed("9.0"), "application/json");
    }

    void unusableFeedsPostNothing()
    {
        QFETCH(Response, answer);
        if (!requireBus())
            QSKIP("no session bus (run under dbus-run-session)");
        FakeNotifications server;
        QVERIFY(server.start());
        m_backend.on("GET", "/feed.json", answer);
        Rig rig(freshDefaults(), m_feedUrl, true);
        rig.updater.start();
        // An unusable feed is an ordinary end for the scheduled task, so it is still ok(). The
        // single request below shows that the check does not try again at once.
        QVERIFY(test::run(rig.updater.scheduledCheck()).ok());
        QCOMPARE(m_backend.count("GET", "/feed.json"), 1);
        QTest::qWait(100); // a real session bus: a second notice would come in its own time, with no later event to wait for
        QCOMPARE(server.notifyCalls(), 0);
        QCOMPARE(rig.badge.label(), "");
        QVERIFY(rig.updater.canCheck());
    }

    // A plain http address on a host that is not loopback is dropped, so feedUrl() is invalid. The
    // check then gives the outcome Failed as its value, and the task itself does not end in an
    // error.
    void feedAddressMustBeSafe()
    {
        Rig rig(freshDefaults(), QUrl("http://updates.example/feed.json"), false);
        QVERIFY(!rig.updater.feedUrl().isValid());
        const auto out = test::run(rig.updater.check());
        QVERIFY(out.ok());
        QCOMPARE(out.value->outcome, CheckOutcome::Failed);

        // With no address stored, the updater falls back to its built-in one, which has to be
        // https.
        Defaults plain(freshDefaults());
        platform::SilentNotifier silent;
        platform::LauncherBadge badge;
        AppUpdater byDefault(plain, silent, badge, Rig::quick());
        QCOMPARE(byDefault.feedUrl().scheme(), "https");
    }

    void canCheckIsFalseWhileACheckRuns()
    {
        VirtualClock clock;
        // Puts the back end's delays on the virtual clock. The answer is held until the test
        // advances the clock, which gives a steady moment in which the check is surely running.
        test::BackendClock delays(m_backend, clock);
        m_backend.on("GET", "/feed.json", Response::text(200, feed("1.3"), "application/json").withDelay(std::chrono::milliseconds(300)));
        Rig rig(freshDefaults(), m_feedUrl, false);
        QVERIFY(!rig.updater.canCheck()); // not started yet
        // Created before start(), so that the change to true made by start() is counted as the
        // first of the three.
        QSignalSpy can(&rig.updater, &AppUpdater::canCheckChanged);
        QSignalSpy shown(&rig.updater, &AppUpdater::showResult);
        rig.updater.start();
        QVERIFY(rig.updater.canCheck());
        rig.updater.checkForUpdates();
        QVERIFY(!rig.updater.canCheck());
        rig.updater.checkForUpdates(); // ignored
        QVERIFY(test::run(rig.updater.scheduledCheck()).ok()); // skipped while the other runs
        // The request must have arrived before the clock moves, or the advance could pass before
        // its delay has begun.
        QVERIFY(m_backend.waitForRequests(1));
        QVERIFY(!rig.updater.canCheck());
        QCOMPARE(shown.size(), 0);
        clock.advance(300ms); // the answer comes
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 5000);
        QVERIFY(rig.updater.canCheck());
        // Three checks were asked for, but the two made during the first sent nothing.
        QCOMPARE(m_backend.count("GET", "/feed.json"), 1);
        QCOMPARE(can.size(), 3); // true, false, true
    }

    // An updater that goes while its check waits ends the check; the newer version that the
    // answer names later is neither noticed nor remembered.
    void destroyedWhileCheckingEndsTheCheck()
    {
        VirtualClock clock;
        test::BackendClock delays(m_backend, clock);
        m_backend.on("GET", "/feed.json", Response::text(200, feed("1.3"), "application/json").withDelay(std::chrono::milliseconds(200)));
        const QString file = freshDefaults();
        // Held by pointer so that the test can end the rig in the middle of the check, while the
        // clock and the back end live on.
        auto rig = std::make_unique<Rig>(file, m_feedUrl, false);
        rig->updater.start();
        rig->updater.checkForUpdates();
        auto pending = test::start(rig->updater.scheduledCheck());
        QVERIFY(m_backend.waitForRequests(1));
        rig.reset();
        QVERIFY(pending->finished); // ended with the updater, not left waiting
        clock.advance(200ms); // the answer's time comes, with nobody waiting for it
        QCOMPARE(m_backend.count("GET", "/feed.json"), 1);
        // Reads the file afresh, so it sees what the updater left on disk and not a copy in
        // memory.
        Defaults after(file);
        QVERIFY(!after.contains(AppUpdater::kNotifiedVersionKey));
    }

    // The first check comes 30 seconds after start() and the next sleep is 24 hours long. The
    // virtual clock records each requested sleep, so no real time passes.
    void scheduleChecksAfterStartThenDaily()
    {
        VirtualClock clock;
        // Declared before the rig, so the updater is gone before the clock it sleeps on is taken
        // away.
        ScopedClock scoped(clock);
        m_backend.on("GET", "/feed.json", Response::text(200, feed("1.2"), "application/json"));
        Rig rig(freshDefaults(), m_feedUrl, false);
        rig.updater.start();
        QCOMPARE(clock.requestedSleeps(), QList<Millis>({std::chrono::seconds(30)}));
        QVERIFY(clock.advanceToNext());
        QVERIFY(m_backend.waitForRequests(1));
        // Waits until the updater sleeps again after its first check. Before that the last
        // requested sleep would still be the 30 seconds.
        QVERIFY(clock.waitForSleepers(1));
        QCOMPARE(clock.requestedSleeps().last(), Millis(std::chrono::hours(24)));
    }

    // With focus, a scheduled find goes out through showResult, marked as not asked for by the
    // user. It sets no badge and stores no version.
    void scheduledFindInFocusOpensTheDialogInstead()
    {
        m_backend.on("GET", "/feed.json", Response::text(200, feed("1.3"), "application/json"));
        Rig rig(freshDefaults(), m_feedUrl, false);
        rig.updater.setFocusProbe([] { return true; });
        QSignalSpy shown(&rig.updater, &AppUpdater::showResult);
        QVERIFY(test::run(rig.updater.scheduledCheck()).ok());
        QCOMPARE(shown.size(), 1);
        QVERIFY(!shown.at(0).at(0).value<CheckResult>().userInitiated);
        QCOMPARE(rig.badge.label(), "");
        QVERIFY(!rig.defaults.contains(AppUpdater::kNotifiedVersionKey));
    }

    // The program's notification router answers the press with checkForUpdates().
    void aCheckFromTheNoticeOpensTheDialogAndClearsTheBadge()
    {
        if (!requireBus())
            QSKIP("no session bus (run under dbus-run-session)");
        FakeNotifications server;
        QVERIFY(server.start());
        // The feed's own address serves as the download link: it is a loopback address, so http is
        // accepted, and the test can compare it at the end.
        m_backend.on("GET", "/feed.json", Response::text(200, feed("1.5", m_feedUrl.toString()), "application/json"));
        Rig rig(freshDefaults(), m_feedUrl, true);
        rig.updater.start();
        QList<QUrl> opened;
        // The last argument takes the place of opening a browser: links are collected in a list,
        // which must outlive the presenter as it is captured by reference.
        UpdateDialogPresenter presenter(rig.updater, QStringLiteral("1.2.0"), nullptr,
                                        [&opened](const QUrl &url) { opened << url; });
        int presses = 0;
        connect(rig.notifier.get(), &platform::Notifier::actionInvoked, this,
                [&](const QString &identifier, const QString &, const QVariantMap &payload) {
                    // A failed check here returns only from this lambda. The press is then not
                    // counted, and the wait for presses below fails as well.
                    QCOMPARE(identifier, QStringLiteral("veskUpdate"));
                    QVERIFY(payload.contains(QStringLiteral("veskUpdate")));
                    ++presses;
                    rig.updater.checkForUpdates();
                });

        QVERIFY(test::run(rig.updater.scheduledCheck()).ok());
        QVERIFY(server.waitForNotifyCalls(1));
        // The cast is right only because the rig was built with desktop notices on.
        auto *fd = static_cast<platform::FreedesktopNotifier *>(rig.notifier.get());
        // Waits until the notifier itself counts the notice as shown; the server having seen the
        // call is not enough.
        QTRY_COMPARE_WITH_TIMEOUT(fd->shownCount("veskUpdate"), 1, 5000);
        QVERIFY(presenter.current() == nullptr);

        // "default" is the action a desktop sends when the body of a notice is clicked.
        server.invokeAction(server.notices().constFirst().id, "default");
        QTRY_COMPARE_WITH_TIMEOUT(presses, 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(presenter.current() != nullptr, 5000);
        QCOMPARE(rig.badge.label(), "");
        // The check also withdraws the notice, so the server has none left open.
        QTRY_VERIFY_WITH_TIMEOUT(server.open().isEmpty(), 5000);

        UpdateDialog *dialog = presenter.current();
        QVERIFY(dialog->downloadButton());
        QVERIFY(dialog->messageLabel()->text().contains(QLatin1String("1.5")));
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
        QCOMPARE(opened, QList<QUrl>({m_feedUrl}));
    }

    void dialogTexts_data()
    {
        QTest::addColumn<CheckOutcome>("outcome");
        QTest::addColumn<QString>("titleKey");
        QTest::addColumn<bool>("hasDownload");
        QTest::addRow("up to date") << CheckOutcome::UpToDate << "update.upToDateTitle" << false;
        QTest::addRow("available") << CheckOutcome::Available << "update.availableTitle" << true;
        QTest::addRow("failed") << CheckOutcome::Failed << "update.failedTitle" << false;
    }

    void dialogTexts()
    {
        QFETCH(CheckOutcome, outcome);
        QFETCH(QString, titleKey);
        QFETCH(bool, hasDownload);
        CheckResult result;
        result.outcome = outcome;
        if (outcome == CheckOutcome::Available)
            result.update = UpdateInfo{"2.0", QUrl("https://vesk.app/dl"), "<b>Faster</b> cards"};
        // The dialog is built while Russian is current and read after the switch back to English.
        // Its title must still be the Russian one, so the texts are fixed when the dialog is made.
        m_texts.setCurrentLang(AppLang::ru);
        UpdateDialog dialog(result, "1.2.0", {});
        m_texts.setCurrentLang(AppLang::en);
        QCOMPARE(dialog.titleLabel()->text(), m_texts.text(titleKey, {}, AppLang::ru));
        QCOMPARE(dialog.downloadButton() != nullptr, hasDownload);
        if (outcome == CheckOutcome::UpToDate)
            QVERIFY(dialog.messageLabel()->text().contains(QLatin1String("1.2.0")));
        if (auto *notes = dialog.findChild<QLabel *>("notes")) {
            // As plain text the tags show as written, so notes from a feed cannot format the
            // dialog.
            QCOMPARE(notes->textFormat(), Qt::PlainText);
            QCOMPARE(notes->text(), "<b>Faster</b> cards");
        }
    }
};

// Makes a QApplication, which the dialog's widgets need.
QTEST_MAIN(TstUpdate)
#include "tst_update.moc"
