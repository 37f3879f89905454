/*
 * Shows one full-size page at a time, chosen from the state of the session. pageFor picks the
 * page, build creates it, and follow swaps it whenever the session reports a change. If the
 * signed-in or onboarding state differs too, follow leaves a picture of the old page on top, and
 * onTick fades it out while the new page slides into place. The shared AnimationClock drives this
 * and is subscribed to only for the length of a fade.
 */
#include "shell/RootView.h"

#include "ui/Paint.h"

#include "shell/MainTabView.h"
#include "shell/ShellLog.h"
#include "ui/Spring.h"
#include "ui/Sheets.h"
#include "ui/Toasts.h"
#include "ui/AnimationClock.h"
#include "ui/Theme.h"

#include <QMetaEnum>
#include <QPainter>
#include <QSvgRenderer>

namespace vesk::shell {

using ui::AnimationClock;
using ui::Theme;

namespace {
const ui::Spring kRootSpring = ui::Spring::standard();
}

// The outgoing page's picture, fading out over the incoming page.
class FadeOverlay : public QWidget
{
public:
    // The parent must not be null: its rectangle is read here, once, to cover the whole page.
    FadeOverlay(QPixmap picture, QWidget *parent)
        : QWidget(parent)
        , m_picture(std::move(picture))
    {
        // Clicks go through the fading picture to the new page, which is usable at once.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
        show();
        raise();
    }
    void setOpacity(double opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    double m_opacity = 1;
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
    // The logo is kept in device pixels and drawn again only when the needed size changes, as when
    // the window moves to a screen with another scale. A pixmap not yet made has width 0, so the
    // first paint renders it.
    if (m_logo.width() != side) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter logoPainter(&image);
        logoPainter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer(QStringLiteral(":/icons/app.svg")).render(&logoPainter, QRectF(0, 0, side, side));
        // The painter has to let go of the image before it is converted.
        logoPainter.end();
        m_logo = QPixmap::fromImage(image);
        m_logo.setDevicePixelRatio(ratio);
    }
    const QRectF box(width() / 2.0 - RootView::logoSize / 2.0, height() / 2.0 - RootView::logoSize / 2.0,
                     RootView::logoSize, RootView::logoSize);
    painter.drawPixmap(box.topLeft(), m_logo);
}

// The session is read at once and must not be null, while the toast centre may be. The recorded
// state is what the first follow compares against.
RootView::RootView(ShellServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("rootView"));
    m_signedIn = m_services.session->isSignedIn();
    m_needsOnboarding = m_services.session->needsOnboarding();
    m_page = pageFor();
    m_pageWidget = build(m_page);
    if (m_services.toast)
        new ui::ToastOverlay(m_services.toast, this);
    connect(m_services.session, &SessionPort::changed, this, &RootView::follow);
    connect(&AnimationClock::instance(), &AnimationClock::tick, this, &RootView::onTick);
}

RootView::~RootView()
{
    // The view may be destroyed in the middle of a fade, while still subscribed.
    AnimationClock::instance().unsubscribe(this);
}

bool RootView::isTransitioning() const
{
    return m_overlay != nullptr;
}

MainTabView *RootView::tabs() const
{
    return qobject_cast<MainTabView *>(m_pageWidget.data());
}

// The order of the checks matters: while the session is loading the splash stays, even if a user
// is already set, and onboarding is asked about only for a signed-in user.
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
        widget = new ui::ScreenFrame(m_services.screens->create(Screen::AuthFlow, {}, nullptr),
                                     authFlowWidth, this);
        break;
    case Page::Onboarding:
        widget = new ui::ScreenFrame(m_services.screens->create(Screen::Onboarding, {}, nullptr),
                                     onboardingWidth, this);
        break;
    case Page::Tabs:
        widget = new MainTabView(m_services, this);
        break;
    }
    // A child created after its parent was shown stays hidden until it is shown itself, and it
    // needs its size now because no resize event may follow.
    widget->setGeometry(rect());
    widget->show();
    // The name points into the static meta-object data, so the handler below can still use it
    // while the page is being destroyed.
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
    // Returns before the recorded state is touched. If a user is set during loading, the page is
    // still Splash and m_signedIn stays false; when loading ends, the page becomes Tabs and the
    // difference makes it animate. If loading ends with no user, the sign-in page replaces the
    // splash without a fade.
    if (page == m_page)
        return;
    // The switch springs when the signed-in or onboarding state differs from what the last
    // page was built for (the session may set the user a moment before it stops loading).
    const bool animate = signedIn != m_signedIn || needsOnboarding != m_needsOnboarding;
    m_signedIn = signedIn;
    m_needsOnboarding = needsOnboarding;
    m_lastAnimated = animate;

    auto &clock = AnimationClock::instance();
    if (animate && !clock.reduceMotion() && isVisible() && m_pageWidget) {
        delete m_overlay;
        // The picture must be taken before the old page is hidden and replaced below.
        m_overlay = new FadeOverlay(m_pageWidget->grab(), this);
        m_transitionStart = clock.time();
        m_fade = 1;
        clock.subscribe(this);
    }
    // The outgoing page leaves the screen at once; it is deleted by a queued call (its own
    // handler may be what led here), which runs even when the loop has not started yet.
    if (QPointer<QWidget> outgoing = m_pageWidget.data()) {
        outgoing->hide();
        // The guarded pointer covers the case where the page is already gone when the queued call
        // runs.
        QMetaObject::invokeMethod(this, [outgoing] { delete outgoing.data(); }, Qt::QueuedConnection);
    }
    m_page = page;
    m_pageWidget = build(page);
    if (m_overlay)
        m_overlay->raise();
    update();
}

void RootView::onTick(double time)
{
    // A negative start means no fade is running, so the tick has nothing to move.
    if (m_transitionStart < 0)
        return;
    const double elapsed = time - m_transitionStart;
    if (elapsed >= kRootSpring.duration()) {
        m_transitionStart = -1;
        delete m_overlay;
        // Set before the move below, so that the page ends exactly at the top.
        m_fade = 0;
        AnimationClock::instance().unsubscribe(this);
    } else {
        // Clamped because the result serves as an opacity. At 0.5 the picture is half transparent
        // and the page sits 12 pixels below its final place.
        m_fade = std::clamp(1 - kRootSpring.value(elapsed), 0.0, 1.0);
    }
    // The incoming page slides up a little as the old one fades.
    if (m_pageWidget)
        m_pageWidget->move(0, int(std::round(m_fade * 24)));
    if (m_overlay)
        m_overlay->setOpacity(m_fade);
}

void RootView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The background shows in the strip above a page that is still sliding up.
    painter.fillRect(rect(), Theme::background());
}

void RootView::resizeEvent(QResizeEvent *)
{
    // The page is in no layout, so its size is set by hand here.
    if (m_pageWidget)
        m_pageWidget->setGeometry(rect());
}

} // namespace vesk::shell
