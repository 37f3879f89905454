/*
 * Fetches a small feed, compares its version with the running one and passes the result on.
 * start() launches a loop that sleeps, awaits scheduledCheck() and sleeps again, while
 * checkForUpdates() goes through userCheck(); both meet in check(), where m_checking lets one
 * fetch run at a time. The coroutines can outlive the updater, so each copies m_alive before its
 * first await and touches no member after an await until it has seen the flag still true.
 */
#include "update/AppUpdater.h"

#include "core/i18n/Localization.h"
#include "core/net/Replies.h"
#include "core/net/Url.h"

#include <QCoroNetwork>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QNetworkReply>

namespace vesk::update {

namespace {
Q_LOGGING_CATEGORY(lcUpdate, "vesk.update")

QString str(const char *s)
{
    return QString::fromLatin1(s);
}
} // namespace

AppUpdater::AppUpdater(Defaults &defaults, platform::Notifier &notifier, platform::LauncherBadge &badge,
                       Options options, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_notifier(notifier)
    , m_badge(badge)
    , m_options(std::move(options))
    , m_focusProbe([] {
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
               && QGuiApplication::applicationState() == Qt::ApplicationActive;
    })
{
    qRegisterMetaType<CheckResult>();
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

// The flag goes down first, so a coroutine resumed by the stop or by the ending replies leaves
// without touching members.
AppUpdater::~AppUpdater()
{
    *m_alive = false;
    m_stop.request_stop();
    // A feed still loading ends now (and finds the updater gone).
    net::endReplies(m_network);
}

void AppUpdater::start()
{
    if (m_started)
        return;
    m_started = true;
    Q_EMIT canCheckChanged(canCheck());
    runSchedule(m_stop.get_token());
}

QUrl AppUpdater::feedUrl() const
{
    const QUrl url(m_defaults.string(str(kFeedUrlKey)).value_or(str(kDefaultFeedUrl)), QUrl::StrictMode);
    return net::isAllowedBaseUrl(url) ? url : QUrl();
}

// Compares canCheck() rather than m_checking, so a check run before start() emits nothing.
void AppUpdater::setChecking(bool checking)
{
    const bool before = canCheck();
    m_checking = checking;
    if (canCheck() != before)
        Q_EMIT canCheckChanged(canCheck());
}

QCoro::Task<> AppUpdater::runSchedule(std::stop_token stop)
{
    const auto alive = m_alive;
    Millis wait = m_options.firstCheckDelay;
    while (true) {
        const bool slept = co_await Clock::instance().sleep(wait, stop);
        if (!slept || !*alive)
            co_return;
        co_await scheduledCheck();
        if (!*alive)
            co_return;
        // Counted from the end of the check: with the defaults, 30 s after start, then 24 h after
        // each check finishes.
        wait = m_options.checkInterval;
    }
}

void AppUpdater::checkForUpdates()
{
    if (!canCheck())
        return;
    userCheck();
}

QCoro::Task<> AppUpdater::userCheck()
{
    const auto alive = m_alive;
    CheckResult result = co_await check();
    if (!*alive)
        co_return;
    result.userInitiated = true;
    Q_EMIT showResult(result);
    userAttended();
}

QCoro::Task<> AppUpdater::scheduledCheck()
{
    if (m_checking)
        co_return;
    const auto alive = m_alive;
    const CheckResult result = co_await check();
    if (!*alive || result.outcome != CheckOutcome::Available)
        co_return;
    // Showing the result leaves the stored version alone, so a later check without focus can still
    // announce it.
    if (m_focusProbe && m_focusProbe())
        Q_EMIT showResult(result);
    else
        notifyUpdateOnce(result.update->version);
}

// The result starts as Failed, so every early return reports a failure.
QCoro::Task<CheckResult> AppUpdater::check()
{
    CheckResult result;
    const QUrl url = feedUrl();
    if (!url.isValid() || m_checking) {
        co_return result;
    }
    const auto alive = m_alive;
    setChecking(true);
    const std::optional<QByteArray> body = co_await fetchFeed(url);
    if (!*alive)
        co_return result;
    // Cleared before the body is judged, so no later return leaves checks blocked.
    setChecking(false);
    if (!body)
        co_return result;
    const std::optional<UpdateInfo> info = parseFeed(*body);
    if (!info) {
        qCWarning(lcUpdate) << "the update feed could not be read";
        co_return result;
    }
    const auto current = Version::parse(m_options.currentVersion);
    const auto offered = Version::parse(info->version);
    // An offer equal to or below the current version is up to date: 1.4.0 for a running 1.4, or
    // 1.4.0 for a running 1.5.0. When the current version cannot be parsed, any offer counts as
    // available. offered holds a value here, because parseFeed() refuses versions that do not
    // parse.
    if (current && !(*current < *offered)) {
        result.outcome = CheckOutcome::UpToDate;
        co_return result;
    }
    result.outcome = CheckOutcome::Available;
    result.update = info;
    co_return result;
}

QCoro::Task<std::optional<QByteArray>> AppUpdater::fetchFeed(QUrl url)
{
    QNetworkRequest request(url);
    // This limits the time without any data moving, not the whole download.
    request.setTransferTimeout(int(m_options.requestTimeout.count()));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("User-Agent", QByteArray("VESK/" + m_options.currentVersion.toLatin1()));
    const auto alive = m_alive;
    QPointer<QNetworkReply> reply = m_network.get(request);
    // A feed is a few hundred bytes; anything far larger is not one.
    connect(reply.data(), &QNetworkReply::downloadProgress, reply.data(), [reply](qint64 received, qint64) {
        // abort() makes the reply finish with an error, so an oversized feed leaves through the
        // error branch below.
        if (received > kMaxFeedBytes && reply)
            reply->abort();
    });
    if (!reply->isFinished())
        co_await qCoro(reply.data()).waitForFinished();
    if (!*alive || !reply) // the updater went away while the feed was loading
        co_return std::nullopt;
    // Deletion waits for the event loop, so the reads below still work; nothing after this line
    // suspends.
    reply->deleteLater();
    // Without an HTTP answer the attribute is empty and status becomes 0, outside 200..299.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        qCWarning(lcUpdate) << "the update feed could not be loaded:" << reply->error() << status;
        co_return std::nullopt;
    }
    if (!net::isAllowedBaseUrl(reply->url())) // where redirects ended up
        co_return std::nullopt;
    co_return reply->readAll();
}

void AppUpdater::notifyUpdateOnce(const QString &version)
{
    const QString key = str(kNotifiedVersionKey);
    if (m_defaults.string(key) == version)
        return;
    // Remembered before anything is shown, so a notice that fails is not retried for this version.
    m_defaults.set(key, version);
    m_badge.setLabel(QStringLiteral("1"));
    platform::Notification notice;
    notice.identifier = str(kNoticeIdentifier);
    notice.title = localized(QStringLiteral("macHome.updateTitle"));
    notice.body = localized(QStringLiteral("macHome.updateBody"), {{QStringLiteral("v"), version}});
    notice.userInfo = {{str(kNoticeIdentifier), true}};
    notice.actions = {{QStringLiteral("default"), localized(QStringLiteral("update.details"))}};
    notice.sound = true;
    if (m_notifier.isAvailable())
        m_notifier.post(notice);
}

// The stored version stays, so the same one is not announced again.
void AppUpdater::userAttended()
{
    m_badge.setLabel(QString());
    m_notifier.remove(str(kNoticeIdentifier));
}


} // namespace vesk::update
