// The web view module: a demonstration page on the web engine. Loaded by the program the first
// time a demonstration is shown (DemoWebView), after the application object exists.
#include "profile/DemoFiles.h"
#include "profile/DemoWebModule.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <unistd.h>

namespace vesk::profile {
namespace {

// Serves the files of one folder, and nothing else.
class DemoSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    DemoSchemeHandler(QString folder, QObject *parent)
        : QWebEngineUrlSchemeHandler(parent)
        , m_folder(std::move(folder))
    {
    }

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        if (job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QString file = DemoFiles::fileFor(job->requestUrl(), m_folder);
        QFile source(file);
        if (file.isEmpty() || !source.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto *buffer = new QBuffer(job);
        buffer->setData(source.readAll());
        buffer->open(QIODevice::ReadOnly);
        job->reply(DemoFiles::mimeTypeFor(file), buffer);
    }

private:
    QString m_folder;
};

// Refuses every request of the demonstration's pages outside its scheme: local files, images
// and scripts of the web, fetch(), WebSockets, beacons. Navigations are the page's own business
// (DemoWebPage); a page's content policy may say the same, but nothing here relies on it.
class DemoRequestGuard : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (info.requestUrl().scheme() != QLatin1String(kDemoScheme))
            info.block(true);
    }
};

// A page that stays on the demonstration: navigation inside the scheme goes on, a clicked
// outside web link opens in the system's browser, everything else is refused.
class DemoWebPage : public QWebEnginePage
{
public:
    DemoWebPage(QWebEngineProfile *profile, std::function<void(const QUrl &)> openUrl, QObject *parent)
        : QWebEnginePage(profile, parent)
        , m_openUrl(std::move(openUrl))
    {
    }

protected:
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
    std::function<void(const QUrl &)> m_openUrl;
};

// The engine's start asks Qt whether OpenGL may be used from more than one thread (to put its
// GPU service on a thread of its own). Qt finds out once per process by making a throwaway
// OpenGL context, which loads the system's OpenGL driver: with Mesa's software driver that
// brings in LLVM, about 25 ms on the GUI thread and 50 MB resident that stay. The engine here
// draws in software with OpenGL off (no GPU), so the answer changes nothing the engine draws:
// asked here with Qt's check turned off, it is "yes" without a driver, and kept for the
// process. The variable is taken away again, so that no program started later inherits it.
void answerThreadedOpenGLWithoutDriver()
{
    static const char kNoCheck[] = "QT_OPENGL_NO_SANITY_CHECK";
    const bool wasSet = qEnvironmentVariableIsSet(kNoCheck);
    if (!wasSet)
        qputenv(kNoCheck, "1");
    (void)QOpenGLContext::supportsThreadedOpenGL();
    if (!wasSet)
        qunsetenv(kNoCheck);
}

// The scheme, before the first object of the engine is made; the engine's view drawn in
// software; and, when the program runs as root, the engine started without its sandbox (it
// ends the whole process otherwise). The engine's start waits, on the GUI thread, for its
// sandboxed zygote to come up (a process that loads the engine's libraries, a few hundred
// milliseconds on a busy machine), while page processes are started off it. Without the sandbox
// the engine needs no zygote at all. With it, the engine would also start an unsandboxed zygote
// beside the sandboxed one, for helper processes that run outside the sandbox: this program
// runs none (its network and drawing stay in the process), so it is left out, and the
// sandboxed zygote comes up without a second one loading the same libraries at the same time.
//
// Drawn through OpenGL, the view would be the first widget of the window that needs it: Qt
// then makes the shown window anew for an OpenGL surface, and the window blinks out and comes
// back in its first state (a maximised one no longer maximised). A demonstration is a small
// page: drawn in software, it goes through the window's own surface like every other widget.
void prepareEngine()
{
    static const bool prepared = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        QWebEngineUrlScheme scheme(kDemoScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        // The files beside a page come through the scheme itself; no local file is its business
        // (no LocalAccessAllowed, no LocalScheme).
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
        QWebEngineUrlScheme::registerScheme(scheme);
        answerThreadedOpenGLWithoutDriver();
        if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        const QByteArray zygotes = qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") != 0
                                       ? QByteArrayLiteral("--no-zygote")
                                       : QByteArrayLiteral("--no-unsandboxed-zygote");
        if (!flags.split(' ').contains(zygotes))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", QByteArray(flags + ' ' + zygotes).trimmed());
        return true;
    }();
    Q_UNUSED(prepared);
}

// One off-the-record profile per folder, each serving only that folder.
QWebEngineProfile *profileFor(const QString &folder)
{
    static QHash<QString, QWebEngineProfile *> profiles;
    if (QWebEngineProfile *p = profiles.value(folder))
        return p;
    auto *profile = new QWebEngineProfile(QCoreApplication::instance());
    profile->installUrlSchemeHandler(kDemoScheme, new DemoSchemeHandler(folder, profile));
    profile->setUrlRequestInterceptor(new DemoRequestGuard(profile));
    profile->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    profile->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    profiles.insert(folder, profile);
    return profile;
}

// Sets the theme attribute on the root element, at once when there is one, else as soon as the
// parser makes it (a script injected at document creation runs before it exists).
QString themeScript(bool dark)
{
    return QStringLiteral(
               "(function (theme) {"
               "  function apply() { var root = document.documentElement;"
               "    if (root) root.setAttribute('data-theme', theme); return !!root; }"
               "  if (apply()) return;"
               "  var watch = new MutationObserver(function () { if (apply()) watch.disconnect(); });"
               "  watch.observe(document, { childList: true });"
               "})('%1');")
        .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

void setDark(QWidget *widget, bool dark)
{
    auto *view = qobject_cast<QWebEngineView *>(widget);
    if (!view)
        return;
    QWebEngineScriptCollection &scripts = view->page()->scripts();
    for (const QWebEngineScript &old : scripts.find(QStringLiteral("vesk-theme")))
        scripts.remove(old);
    QWebEngineScript script;
    script.setName(QStringLiteral("vesk-theme"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setSourceCode(themeScript(dark));
    scripts.insert(script);
    // The page on screen follows without a reload.
    view->page()->runJavaScript(themeScript(dark));
}

void startEngine(const QString &folder)
{
    prepareEngine();
    profileFor(folder);
}

QWidget *createView(const DemoPageSetup &setup, QWidget *parent)
{
    prepareEngine();
    auto *view = new QWebEngineView(parent);
    auto *page = new DemoWebPage(profileFor(setup.folder), setup.openUrl, view);
    page->setBackgroundColor(Qt::transparent);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    view->setPage(page);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    if (setup.loadFinished)
        QObject::connect(page, &QWebEnginePage::loadFinished, view, setup.loadFinished);
    setDark(view, setup.dark);
    page->load(setup.url);
    return view;
}

const DemoWebModule module{DemoWebModule::kVersion, &startEngine, &createView, &setDark};

} // namespace
} // namespace vesk::profile

extern "C" Q_DECL_EXPORT const vesk::profile::DemoWebModule *vesk_demo_web_module()
{
    return &vesk::profile::module;
}
