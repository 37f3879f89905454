#pragma once

#include "core/settings/Defaults.h"
#include "core/time/Clock.h"
#include "update/UpdateFeed.h"
#include "platform/Notifier.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <stop_token>

// The program's update checker. It reads the update feed (see UpdateFeed.h) at start and then
// once a day, and on the learner's request:
// - a check the learner started shows its result ("up to date", the new version with a button
//   to its download page, or a failure) through showResult, which the update dialog follows;
// - a scheduled check that finds a newer version while the program has the focus shows it the
//   same way; otherwise it raises the launcher badge "1" and posts one desktop notice per
//   version ("veskUpdateNotifiedVersion" remembers the last one, across runs). The notice carries
//   "veskUpdate" in its payload; the program's notification router answers a press on it
//   with a check, as if the learner had asked.
// It never downloads or runs anything. Main thread only.
namespace vesk::update {

enum class CheckOutcome { UpToDate, Available, Failed };

struct CheckResult
{
    CheckOutcome outcome = CheckOutcome::Failed;
    std::optional<UpdateInfo> update; // with Available
    bool userInitiated = false;
};

class AppUpdater : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kNotifiedVersionKey = "veskUpdateNotifiedVersion";
    static constexpr auto kFeedUrlKey = "update_feed_url";
    static constexpr auto kDefaultFeedUrl = "https://vesk.app/updates/linux.json";
    static constexpr auto kNoticeIdentifier = "veskUpdate";

    struct Options
    {
        QString currentVersion = QStringLiteral(VESK_VERSION);
        Millis firstCheckDelay = std::chrono::seconds(30);
        Millis checkInterval = std::chrono::hours(24);
        Millis requestTimeout = std::chrono::seconds(20);
    };

    // Borrows all three; they must outlive the updater.
    AppUpdater(Defaults &defaults, platform::Notifier &notifier, platform::LauncherBadge &badge,
               Options options, QObject *parent = nullptr);
    ~AppUpdater() override;

    platform::Notifier &notifier() const { return m_notifier; }

    // The badge it raises (the tray icon shows a dot while its label is not empty).
    platform::LauncherBadge &badge() const { return m_badge; }

    // Starts the background schedule; checks are possible from now on.
    void start();
    bool canCheck() const { return m_started && !m_checking; }

    // The feed address from the settings, or the built-in one; an address that is neither
    // https nor loopback http gives an invalid QUrl and every check fails without a request.
    QUrl feedUrl() const;

    // The learner's check; ignored while canCheck() is false.
    void checkForUpdates();
    // One scheduled check (the schedule calls it; tests call it directly).
    QCoro::Task<> scheduledCheck();
    // Reads and judges the feed; no badge, notice or dialog.
    QCoro::Task<CheckResult> check();

    // Announces a version found in the background once: badge and notice.
    void notifyUpdateOnce(const QString &version);
    // The learner has seen the update: the badge goes and the notice is withdrawn.
    void userAttended();

    // Whether a window of ours has the focus now (default: the application is active).
    void setFocusProbe(std::function<bool()> probe) { m_focusProbe = std::move(probe); }

Q_SIGNALS:
    void canCheckChanged(bool canCheck);
    // A result for the update dialog: every check the learner started, and scheduled finds
    // while the program has the focus.
    void showResult(const vesk::update::CheckResult &result);

private:
    QCoro::Task<> runSchedule(std::stop_token stop);
    QCoro::Task<> userCheck();
    QCoro::Task<std::optional<QByteArray>> fetchFeed(QUrl url);
    void setChecking(bool checking);

    Defaults &m_defaults;
    platform::Notifier &m_notifier;
    platform::LauncherBadge &m_badge;
    Options m_options;
    QNetworkAccessManager m_network;
    std::function<bool()> m_focusProbe;
    std::stop_source m_stop;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_started = false;
    bool m_checking = false;
};

} // namespace vesk::update

Q_DECLARE_METATYPE(vesk::update::CheckResult)
