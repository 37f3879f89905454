#include "shell/ui/RootView.h"

#include "shell/ui/MainTabView.h"
#include "shell/ShellLog.h"
#include "ui/Spring.h"
#include "ui/Sheets.h"
#include "ui/Toasts.h"
#include "ui/WidgetRender.h"
#include "ui/AnimationClock.h"
#include "ui/Theme.h"

#include <QMetaEnum>
#include <QPainter>
#include <QSvgRenderer>

namespace vesk::shell::ui {

using vesk::ui::AnimationClock;
using vesk::ui::Theme;

namespace {
const vesk::ui::Spring kRootSpring = vesk::ui::Spring::standard();
}

// The switch between two root pages, drawn from pictures of both: the incoming page slides up
// into place as the outgoing one fades out. It is opaque, so nothing beneath it repaints at each
// frame; the incoming page stays live beneath it (mouse events pass through to it) and is taken
// again only when something in the window asked to be repainted since the last frame.
class PageTransition : public QWidget
{
public:
    PageTransition(QPixmap outgoing, QWidget *parent)
        : QWidget(parent)
        , m_outgoing(std::move(outgoing))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(parent->rect());
        window()->installEventFilter(this);
        show();
        raise();
    }
    void setIncoming(QWidget *page)
    {
        m_page = page;
        m_stale = true;
    }
    // Draws the frame for `fade` (the outgoing page's opacity) and `offset` (how far below its
    // place the incoming page is) at once, so that any repaint asked for meanwhile is another's.
    void step(double fade, int offset)
    {
        m_fade = fade;
        m_offset = offset;
        if (m_stale && m_page) {
            m_incoming = vesk::ui::grab(m_page);
            m_stale = false;
        }
        m_painting = true;
        repaint();
        m_painting = false;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest && !m_painting)
            m_stale = true;
        return false;
    }
    void resizeEvent(QResizeEvent *) override { m_stale = true; }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::background());
        painter.drawPixmap(0, m_offset, m_incoming);
        painter.setOpacity(m_fade);
        painter.drawPixmap(0, 0, m_outgoing);
    }

private:
    QPixmap m_outgoing;
    QPixmap m_incoming; // none until the first frame: the outgoing page covers it then
    QPointer<QWidget> m_page;
    double m_fade = 1;
    int m_offset = 0;
    bool m_stale = true;
    bool m_painting = false;
};

SplashView::SplashView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("splash"));
    connect(&Theme::instance(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void SplashView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background());
    const qreal ratio = devicePixelRatioF();
    const int side = int(std::ceil(RootView::logoSize * ratio));
    if (m_logo.width() != side) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter logoPainter(&image);
        logoPainter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer(QStringLiteral(":/icons/app.svg")).render(&logoPainter, QRectF(0, 0, side, side));
        logoPainter.end();
        m_logo = QPixmap::fromImage(image);
        m_logo.setDevicePixelRatio(ratio);
    }
    const QRectF box(width() / 2.0 - RootView::logoSize / 2.0, height() / 2.0 - RootView::logoSize / 2.0,
                     RootView::logoSize, RootView::logoSize);
    painter.drawPixmap(box.topLeft(), m_logo);
}

RootView::RootView(ShellServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("rootView"));
    // The sheets of every page lie over the page here, beneath the toasts.
    vesk::ui::markSheetHost(this);
    m_signedIn = m_services.session->isSignedIn();
    m_needsOnboarding = m_services.session->needsOnboarding();
    m_page = pageFor();
    m_pageWidget = build(m_page);
    if (m_services.toast)
        new vesk::ui::ToastOverlay(m_services.toast, this);
    connect(m_services.session, &SessionPort::changed, this, &RootView::follow);
    connect(&AnimationClock::instance(), &AnimationClock::tick, this, &RootView::onTick);
}

RootView::~RootView()
{
    AnimationClock::instance().unsubscribe(this);
}

bool RootView::isTransitioning() const
{
    return m_transition != nullptr;
}

MainTabView *RootView::tabs() const
{
    return qobject_cast<MainTabView *>(m_pageWidget.data());
}

RootView::Page RootView::pageFor() const
{
    const SessionPort &s = *m_services.session;
    if (s.isLoading())
        return Page::Splash;
    if (!s.isSignedIn())
        return Page::AuthFlow;
    if (s.needsOnboarding())
        return Page::Onboarding;
    return Page::Tabs;
}

QWidget *RootView::build(Page page)
{
    QWidget *widget = nullptr;
    switch (page) {
    case Page::Splash:
        widget = new SplashView(this);
        break;
    case Page::AuthFlow:
        widget = new vesk::ui::ScreenFrame(m_services.screens->create(Screen::AuthFlow, {}, nullptr),
                                     authFlowWidth, this);
        break;
    case Page::Onboarding:
        widget = new vesk::ui::ScreenFrame(m_services.screens->create(Screen::Onboarding, {}, nullptr),
                                     onboardingWidth, this);
        break;
    case Page::Tabs:
        widget = new MainTabView(m_services, this);
        break;
    }
    widget->setGeometry(rect());
    widget->show();
    const char *name = QMetaEnum::fromType<Page>().valueToKey(int(page));
    qCInfo(lcShell, "root page: %s", name);
    connect(widget, &QObject::destroyed, [name] { qCInfo(lcShell, "root page gone: %s", name); });
    return widget;
}

void RootView::follow()
{
    const bool signedIn = m_services.session->isSignedIn();
    const bool needsOnboarding = m_services.session->needsOnboarding();
    const Page page = pageFor();
    if (page == m_page)
        return;
    if (waitsForList(page))
        return;
    // The switch springs when the signed-in or onboarding state differs from what the last
    // page was built for (the session may set the user a moment before it stops loading). Tabs
    // the splash waited for come in at once: their rows are what it waited for.
    const bool animate = (signedIn != m_signedIn || needsOnboarding != m_needsOnboarding) && !m_listArriving;
    m_signedIn = signedIn;
    m_needsOnboarding = needsOnboarding;
    m_lastAnimated = animate;

    auto &clock = AnimationClock::instance();
    if (animate && !clock.reduceMotion() && isVisible() && m_pageWidget) {
        // Interrupted, the new switch starts from what is on screen.
        const QPixmap outgoing = vesk::ui::grab(m_transition ? m_transition.data() : m_pageWidget.data());
        delete m_transition;
        m_transition = new PageTransition(outgoing, this);
        m_transitionStart = clock.time();
        m_fade = 1;
        clock.subscribe(this);
    }
    // The outgoing page leaves the screen at once; it is deleted by a queued call (its own
    // handler may be what led here), which runs even when the loop has not started yet. A
    // splash the window has not shown yet stays over the tabs until their list is in. The
    // sheets over the page go with it: none of them keeps the keyboard from the new page or
    // asks about a text that is no longer shown (an editor's save that met the session's end
    // has kept its text for the next sign-in).
    vesk::ui::withdrawSheets(this);
    dropListCover();
    if (QPointer<QWidget> outgoing = m_pageWidget.data()) {
        if (m_listWait == ListWait::Waiting && m_page == Page::Splash && page == Page::Tabs) {
            m_listCover = outgoing;
        } else {
            outgoing->hide();
            QMetaObject::invokeMethod(this, [outgoing] { delete outgoing.data(); }, Qt::QueuedConnection);
        }
    }
    m_page = page;
    if (!isVisible()) {
        m_pageWidget = nullptr;
        return;
    }
    m_pageWidget = build(page);
    if (m_transition) {
        m_transition->setIncoming(m_pageWidget);
        m_transition->raise();
    }
    update();
}

bool RootView::waitsForList(Page page)
{
    // Tabs that open on Words after the splash come in with their list: a frame of the tab
    // before it would show an empty list and the spinner. The splash on screen stays while the
    // list is on its way, however long that takes; a splash not shown yet (the window waits for
    // the session's check) lets the tabs be built beside the list's decode, and stays over them
    // until the list is in (see follow()). It waits once; a load that fails ends the wait too.
    if (page != Page::Tabs || m_page != Page::Splash)
        return false;
    ListLoadPort *list = m_services.listLoad;
    if (m_listWait == ListWait::NotYet && list && list->isLoading()
        && startTabFromDefaults(*m_services.defaults) == MainTab::Words) {
        m_listWait = ListWait::Waiting;
        connect(list, &ListLoadPort::loadingEnded, this, [this] {
            m_listWait = ListWait::Done;
            dropListCover();
            m_listArriving = true;
            follow();
            m_listArriving = false;
        }, Qt::SingleShotConnection);
    }
    return m_listWait == ListWait::Waiting && isVisible();
}

void RootView::dropListCover()
{
    if (!m_listCover)
        return;
    // Hidden first, so the page beneath is painted in its place.
    m_listCover->hide();
    delete m_listCover;
    if (m_pageWidget)
        m_pageWidget->update();
}

void RootView::onTick(double time)
{
    if (m_transitionStart < 0)
        return;
    const double elapsed = time - m_transitionStart;
    if (elapsed >= kRootSpring.duration()) {
        m_transitionStart = -1;
        delete m_transition;
        m_fade = 0;
        AnimationClock::instance().unsubscribe(this);
    } else {
        m_fade = std::clamp(1 - kRootSpring.value(elapsed), 0.0, 1.0);
    }
    // The incoming page slides up a little as the old one fades.
    if (m_transition)
        m_transition->step(m_fade, int(std::round(m_fade * 24)));
}

void RootView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background());
}

void RootView::prepare()
{
    if (m_pageWidget)
        return;
    m_pageWidget = build(m_page);
    if (m_listCover)
        m_listCover->raise();
}

void RootView::showEvent(QShowEvent *)
{
    prepare();
}

void RootView::resizeEvent(QResizeEvent *)
{
    if (m_pageWidget)
        m_pageWidget->setGeometry(rect());
    if (m_listCover)
        m_listCover->setGeometry(rect());
    if (m_transition)
        m_transition->setGeometry(rect());
}

} // namespace vesk::shell::ui
