/*
 * Shows a local demonstration page in a web view and keeps it there. TutorialDemoView resolves the
 * page and works out its rectangle; the DemoWebView inside it builds the browser view when first
 * shown, on a profile shared by the views of the same folder. That profile sends requests in the
 * demonstration scheme to DemoSchemeHandler, which answers from the folder, while DemoWebPage
 * decides on navigation. The scheme must be registered through prepareDemoWebEngine() before any
 * of this runs.
 */
#include "profile/DemoWebView.h"

#include "ui/Theme.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainterPath>
#include <QRegion>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

#include <unistd.h>

namespace vesk::profile {

namespace {

constexpr int kWideMaxHeight = 420;
constexpr int kTallMaxHeight = 520;
constexpr int kCornerRadius = 16;

// A page that stays on the demonstration: navigation inside the scheme goes on, a clicked
// outside web link opens in the system's browser, everything else is refused.
class DemoWebPage : public QWebEnginePage
{
public:
    DemoWebPage(QWebEngineProfile *profile, wordcard::UrlOpener openUrl, QObject *parent)
        : QWebEnginePage(profile, parent), m_openUrl(std::move(openUrl))
    {
    }

protected:
    // Returning false cancels the navigation, so a web link leaves the page where it is while the
    // browser opens it. The type check matters: a script or redirect heading for an https address
    // is refused without opening anything, as is a click when no opener was given.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (url.scheme() == QLatin1String(kDemoScheme))
            return true;
        const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
        if (web && type == NavigationTypeLinkClicked && m_openUrl)
            m_openUrl(url);
        return false;
    }

private:
    wordcard::UrlOpener m_openUrl;
};

// One off-the-record profile per folder, each serving only that folder.
QWebEngineProfile *profileFor(const QString &folder)
{
    // The map is never trimmed and has no lock. Its pointers belong to the application object, so
    // views of the same folder share one profile that outlives them.
    static QHash<QString, QWebEngineProfile *> profiles;
    if (QWebEngineProfile *p = profiles.value(folder))
        return p;
    auto *profile = new QWebEngineProfile(QCoreApplication::instance());
    // The handler is a child of the profile that calls it, so the two go together.
    profile->installUrlSchemeHandler(kDemoScheme, new DemoSchemeHandler(folder, profile));
    profile->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    profile->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    profiles.insert(folder, profile);
    return profile;
}

// Sets the theme attribute on the root element, at once when there is one, else as soon as the
// parser makes it (a script injected at document creation runs before it exists).
QString themeScript()
{
    // The theme is written into the script's text when it is built, so a script made earlier keeps
    // the old value; applyTheme() therefore builds a new one at each change.
    return QStringLiteral(
               "(function (theme) {"
               "  function apply() { var root = document.documentElement;"
               "    if (root) root.setAttribute('data-theme', theme); return !!root; }"
               "  if (apply()) return;"
               "  var watch = new MutationObserver(function () { if (apply()) watch.disconnect(); });"
               "  watch.observe(document, { childList: true });"
               "})('%1');")
        .arg(ui::Theme::instance().isDark() ? QStringLiteral("dark") : QStringLiteral("light"));
}

} // namespace

void prepareDemoWebEngine()
{
    QWebEngineUrlScheme scheme(kDemoScheme);
    // Host syntax means a host and a path without port or user information, the same shape
    // fileFor() insists on.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // LocalAccessAllowed: a page may load the files beside it (with LocalScheme it may not).
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine ends the whole process when it is started as root with its sandbox on.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// ---- scheme handler ----

DemoSchemeHandler::DemoSchemeHandler(QString folder, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
    , m_folder(std::move(folder))
{
}

// An empty result is what requestStarted() reports as not found, whichever check refused the URL.
QString DemoSchemeHandler::fileFor(const QUrl &url, const QString &folder)
{
    if (url.scheme() != QLatin1String(kDemoScheme) || url.host() != QLatin1String(kDemoHost))
        return {};
    if (url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty() || url.port() != -1)
        return {};
    const QString encoded = url.path(QUrl::FullyEncoded);
    const QString path = url.path(QUrl::FullyDecoded);
    // The name must start with a letter or digit, which shuts out hidden files such as "/.env".
    // "/a..b" fits the pattern, so two dots in a row need their own check.
    static const QRegularExpression plainName(QStringLiteral("^/[A-Za-z0-9][A-Za-z0-9._-]*$"));
    // One plain name below the folder, written the same encoded or not ("%2F" is no way out).
    if (encoded != path || !plainName.match(path).hasMatch() || path.contains(QStringLiteral("..")))
        return {};
    const QString file = QDir(folder).filePath(path.mid(1));
    const QFileInfo info(file);
    // isFile() alone would accept a link to a file, wherever that file lies.
    if (!info.isFile() || info.isSymLink())
        return {};
    return file;
}

QByteArray DemoSchemeHandler::mimeTypeFor(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("html"))
        return "text/html";
    if (suffix == QLatin1String("css"))
        return "text/css";
    if (suffix == QLatin1String("js"))
        return "text/javascript";
    if (suffix == QLatin1String("svg"))
        return "image/svg+xml";
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("webp"))
        return "image/webp";
    return "application/octet-stream";
}

void DemoSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    // Refused before the URL is even looked at: the handler can only read files, so other methods
    // have no meaning here.
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString file = fileFor(job->requestUrl(), m_folder);
    QFile source(file);
    if (file.isEmpty() || !source.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The engine reads the reply after this function has returned, so the data sits in a buffer
    // owned by the job rather than in the local QFile. The buffer must be open for reading before
    // reply() gets it.
    auto *buffer = new QBuffer(job);
    buffer->setData(source.readAll());
    buffer->open(QIODevice::ReadOnly);
    job->reply(mimeTypeFor(file), buffer);
}

// ---- web view ----

DemoWebView::DemoWebView(QString folder, QString fileName, wordcard::UrlOpener openUrl, QWidget *parent)
    : QWidget(parent)
    , m_folder(std::move(folder))
    , m_fileName(std::move(fileName))
    , m_openUrl(std::move(openUrl))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QUrl DemoWebView::pageUrl() const
{
    QUrl url;
    url.setScheme(QString::fromLatin1(kDemoScheme));
    url.setHost(QString::fromLatin1(kDemoHost));
    url.setPath(QLatin1Char('/') + m_fileName);
    return url;
}

void DemoWebView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later showings find the view in place, so hiding and showing the widget keeps the page and
    // its state.
    if (!m_view)
        create();
}

void DemoWebView::create()
{
    m_view = new QWebEngineView(this);
    // The page takes its profile at construction, and with it the scheme handler for this folder;
    // without that handler the demonstration URL would not load.
    auto *page = new DemoWebPage(profileFor(m_folder), m_openUrl, m_view);
    page->setBackgroundColor(Qt::transparent);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    m_view->setPage(page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    layout()->addWidget(m_view);
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // A refused navigation reports a failed load too; the page itself stays.
        if (ok)
            m_loaded = true;
        Q_EMIT loadFinished(ok);
    });
    // Comes before load() so that the theme script is already in the page's collection when the
    // document is created; the page then has its theme from the start.
    applyTheme();
    connect(&ui::Theme::instance(), &ui::Theme::appearanceChanged, this, &DemoWebView::applyTheme);
    page->load(pageUrl());
}

void DemoWebView::applyTheme()
{
    if (!m_view)
        return;
    // The old script is removed by name first. Otherwise each change of appearance would add
    // another, and scripts with different themes would all run at the next document.
    QWebEngineScriptCollection &scripts = m_view->page()->scripts();
    for (const QWebEngineScript &old : scripts.find(QStringLiteral("vesk-theme")))
        scripts.remove(old);
    QWebEngineScript script;
    script.setName(QStringLiteral("vesk-theme"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setSourceCode(themeScript());
    scripts.insert(script);
    // The page on screen follows without a reload.
    m_view->page()->runJavaScript(themeScript());
}

void DemoWebView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mask also clips the child web view, which is what rounds the page's corners. It is cut
    // for one size, so it has to be made again at each resize.
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

// ---- tutorial section ----

TutorialDemoView *TutorialDemoView::create(const QString &name, const QString &folder, wordcard::UrlOpener openUrl,
                                           QWidget *parent)
{
    // The constructor is private, so a view exists only with a resolved page.
    const std::optional<DemoPage> page = resolveDemoPage(name, folder);
    if (!page)
        return nullptr;
    return new TutorialDemoView(*page, folder, std::move(openUrl), parent);
}

TutorialDemoView::TutorialDemoView(const DemoPage &page, const QString &folder, wordcard::UrlOpener openUrl,
                                   QWidget *parent)
    : QWidget(parent)
    , m_wide(page.wide)
    , m_web(new DemoWebView(folder, page.fileName, std::move(openUrl), this))
{
    setObjectName(QStringLiteral("tutorialDemo"));
    // Makes layouts ask heightForWidth(), so the section's height follows the width it is given.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Integer arithmetic, capped: a wide page 640 across gets 360, while 800 would give 450 and gets
// 420. A tall page 270 across gets 480, and 300 would give 533 and gets 520.
int TutorialDemoView::heightForWidth(int width) const
{
    if (m_wide)
        return std::min(kWideMaxHeight, width * 9 / 16);
    return std::min(kTallMaxHeight, width * 16 / 9);
}

QSize TutorialDemoView::sizeHint() const
{
    return m_wide ? QSize(560, 315) : QSize(292, 520);
}

// Fits the height first, against the view, the cap and the width, then derives the width from it.
// A wide page in a 1000 by 500 view: the height is min(500, 420, 562) = 420, the width 420 * 16 /
// 9 = 746, and centring puts it at (127, 40).
QRect TutorialDemoView::pageRect() const
{
    int w = width();
    int h = height();
    if (m_wide) {
        h = std::min({h, kWideMaxHeight, w * 9 / 16});
        w = std::min(w, h * 16 / 9);
    } else {
        h = std::min({h, kTallMaxHeight, w * 16 / 9});
        w = std::min(w, h * 9 / 16);
    }
    return {(width() - w) / 2, (height() - h) / 2, w, h};
}

void TutorialDemoView::resizeEvent(QResizeEvent *)
{
    // The web view is in no layout of this widget, so it is placed by hand here; its own resize
    // then cuts the rounded mask anew.
    m_web->setGeometry(pageRect());
}

} // namespace vesk::profile
