#include "profile/ui/DemoWebView.h"

#include "profile/DemoWebModule.h"

#include "core/i18n/Localization.h"
#include "ui/Labels.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QLabel>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QPainterPath>
#include <QRegion>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

// Qt's own global share context, which the web engine renders through (it sets it itself when
// its libraries are there before the application object; loaded later, they find ours).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace vesk::profile::ui {

namespace {

Q_LOGGING_CATEGORY(lcDemoWeb, "vesk.tutorials")

constexpr int kWideMaxHeight = 420;
constexpr int kTallMaxHeight = 520;
constexpr int kCornerRadius = 16;

// The OpenGL context every later context shares, set before the web engine's libraries load
// (their start-up looks for it). Set here, at the first demonstration, rather than at every
// start of the program: most starts never show one. The engine draws the view in software and
// only looks whether the context is there, so it is never created: creating one loads the
// OpenGL driver, which would hold the window for tens of milliseconds for nothing. As Qt does
// for its own, it is kept until the application ends.
void shareOpenGLContexts()
{
    if (QOpenGLContext::globalShareContext())
        return;
    static QOpenGLContext *context = nullptr;
    context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    qt_gl_set_global_share_context(context);
    qAddPostRoutine([] {
        qt_gl_set_global_share_context(nullptr);
        delete context;
        context = nullptr;
    });
}

} // namespace

// ---- web view ----

DemoWebView::DemoWebView(QString folder, QString fileName, wordcard::UrlOpener openUrl,
                         platform::ModuleLoader modules, QWidget *parent)
    : QWidget(parent)
    , m_folder(std::move(folder))
    , m_fileName(std::move(fileName))
    , m_openUrl(std::move(openUrl))
    , m_modules(std::move(modules))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void DemoWebView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_view || m_notice || m_spinner)
        return;
    // The first demonstration's steps hold the GUI thread for most of a second together: the
    // module's libraries load on a background thread, and starting the engine and making the
    // view each take a turn of their own, so the window paints the spinner and answers between
    // them.
    m_spinner = new vesk::ui::Spinner(this, 28);
    m_spinner->setObjectName(QStringLiteral("demoLoading"));
    layout()->addWidget(m_spinner);
    layout()->setAlignment(m_spinner, Qt::AlignCenter);
    m_spinner->show(); // made while this view is being shown
    if (!m_modules.find(kDemoWebModule).isEmpty())
        shareOpenGLContexts();
    auto *loading = new QFutureWatcher<QString>(this);
    connect(loading, &QFutureWatcher<QString>::finished, this, [this, loading] {
        loading->deleteLater();
        takeModuleStep();
    });
    loading->setFuture(m_modules.loadInBackground(kDemoWebModule));
}

void DemoWebView::takeModuleStep()
{
    // Loaded (or failed) already: only the table is looked up here, or the error said.
    QString error;
    m_module = m_modules.table<DemoWebModule>(kDemoWebModule, kDemoWebEntry, &error);
    if (!m_module) {
        showUnavailable(error);
        return;
    }
    QTimer::singleShot(0, this, &DemoWebView::startEngineStep);
}

void DemoWebView::startEngineStep()
{
    m_module->startEngine(m_folder);
    QTimer::singleShot(0, this, &DemoWebView::createViewStep);
}

void DemoWebView::showUnavailable(const QString &error)
{
    delete std::exchange(m_spinner, nullptr);
    static bool told = false;
    if (!std::exchange(told, true))
        qCWarning(lcDemoWeb).noquote() << "The tutorials' demonstrations cannot be shown:" << error;
    m_notice = vesk::ui::label(localized(QStringLiteral("tutorials.demoUnavailable")), 15, QFont::Normal,
                               vesk::ui::ColorToken::TextSecondary, this);
    m_notice->setObjectName(QStringLiteral("demoUnavailable"));
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    layout()->addWidget(m_notice);
    m_notice->show();
}

void DemoWebView::createViewStep()
{
    delete std::exchange(m_spinner, nullptr);
    DemoPageSetup setup;
    setup.folder = m_folder;
    setup.url = pageUrl();
    setup.dark = vesk::ui::Theme::instance().isDark();
    setup.openUrl = m_openUrl;
    setup.loadFinished = [this](bool ok) {
        // A refused navigation reports a failed load too; the page itself stays.
        if (ok)
            m_loaded = true;
        Q_EMIT loadFinished(ok);
    };
    m_view = m_module->createView(setup, this);
    layout()->addWidget(m_view);
    m_view->show();
    connect(&vesk::ui::Theme::instance(), &vesk::ui::Theme::appearanceChanged, this,
            [this, setDark = m_module->setDark] {
                if (m_view)
                    setDark(m_view, vesk::ui::Theme::instance().isDark());
            });
}

void DemoWebView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

// ---- tutorial section ----

TutorialDemoView *TutorialDemoView::create(const QString &name, const QString &folder, wordcard::UrlOpener openUrl,
                                           platform::ModuleLoader modules, QWidget *parent)
{
    const std::optional<DemoPage> page = resolveDemoPage(name, folder);
    if (!page)
        return nullptr;
    return new TutorialDemoView(*page, folder, std::move(openUrl), std::move(modules), parent);
}

TutorialDemoView::TutorialDemoView(const DemoPage &page, const QString &folder, wordcard::UrlOpener openUrl,
                                   platform::ModuleLoader modules, QWidget *parent)
    : QWidget(parent)
    , m_wide(page.wide)
    , m_web(new DemoWebView(folder, page.fileName, std::move(openUrl), std::move(modules), this))
{
    setObjectName(QStringLiteral("tutorialDemo"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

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
    m_web->setGeometry(pageRect());
}

} // namespace vesk::profile::ui
