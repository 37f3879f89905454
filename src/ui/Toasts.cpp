/*
 * Posts short messages and shows them one at a time in a capsule that slides in from the top of a
 * host widget. ToastCenter holds the current message and its due time, and a coroutine started by
 * show() removes it. ToastOverlay follows currentChanged, animates m_presence between 0 (out of
 * sight) and 1 (at rest), and derives position and opacity from it. The overlay reports back
 * through markOnScreen() when the message can be seen, which may extend its time.
 */
#include "ui/Toasts.h"

#include "core/time/Clock.h"
#include "ui/AnimationClock.h"
#include "ui/Icons.h"
#include "ui/Sheets.h"
#include "ui/Spring.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

namespace vesk::ui {
namespace {

struct ToastStyle
{
    static constexpr int spacing = 8;
    static constexpr int padX = 16;
    static constexpr int padY = 12;
    static constexpr int topGap = 8;
    static constexpr qreal textSize = 14;
    static constexpr int icon = 17;
    static constexpr int maxWidth = 520;
    static constexpr int shadow = 14;
};

} // namespace

ToastCenter::ToastCenter(QObject *parent) : QObject(parent) {}

int ToastCenter::visibleMsFor(const QString &text)
{
    constexpr int base = 1000;
    constexpr int perCharacter = 55;
    // A text of 20 characters asks for 1000 + 20 × 55 = 2100 ms, before the limits are applied.
    const qsizetype reading = base + perCharacter * qsizetype(text.size());
    return int(std::clamp<qsizetype>(reading, visibleMs, maxVisibleMs));
}

void ToastCenter::show(const Phrase &text, bool isError)
{
    ToastMessage message{QUuid::createUuid(), text.text(), isError};
    m_phrase = text;
    m_due = Clock::instance().now() + Millis(visibleMsFor(message.text));
    // The due time and this flag must be set before setCurrent(): its signal can lead straight
    // into markOnScreen(), which reads and changes both.
    m_onScreen = false;
    setCurrent(message);
    removeWhenDue(message);
}

void ToastCenter::sayAgain()
{
    if (!m_current)
        return;
    // Only the text of the copy changes. The due time stays as it was and no second removal wait
    // is started.
    ToastMessage message = *m_current;
    message.text = m_phrase.text();
    setCurrent(message);
}

void ToastCenter::markOnScreen(const ToastMessage &shown)
{
    if (!isCurrent(shown) || m_onScreen)
        return;
    m_onScreen = true;
    // Reading time counts from when the toast is first seen, and the time can only grow. If a
    // toast is to last 3000 ms and appears 1000 ms after posting, it is due at 4000; the wait that
    // wakes at 3000 finds 1000 ms left and sleeps again.
    m_due = std::max(m_due, Clock::instance().now() + Millis(visibleMsFor(shown.text)));
}

// `shown` is taken by value so that it lives in the coroutine's frame across the waits.
QCoro::Task<> ToastCenter::removeWhenDue(ToastMessage shown)
{
    // Whether a wait ends normally or early, the toast goes only if it is still the same one,
    // and only once its time (which can grow while it waits) is up.
    QPointer<ToastCenter> self(this);
    for (;;) {
        const Millis left = m_due - Clock::instance().now();
        if (left <= Millis(0)) {
            dismiss(shown);
            co_return;
        }
        co_await Clock::instance().sleep(left);
        // The centre may have been destroyed during the sleep, so `self` is tested before any
        // member is touched, including m_due on the next round.
        if (!self || !self->isCurrent(shown))
            co_return;
    }
}

void ToastCenter::dismiss(const ToastMessage &shown)
{
    // A late request for a toast that has already been replaced leaves the newer one alone.
    if (isCurrent(shown))
        setCurrent(std::nullopt);
}

void ToastCenter::setCurrent(const std::optional<ToastMessage> &message)
{
    if (message == m_current)
        return;
    m_current = message;
    Q_EMIT currentChanged(m_current);
}

// ---- ToastOverlay ----

ToastOverlay::ToastOverlay(ToastCenter *center, QWidget *host) : QWidget(host), m_center(center)
{
    setObjectName(QStringLiteral("toastOverlay"));
    // The overlay covers the whole host, so clicks must pass through to the widgets below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText); // server and learner text, shown literally
    m_text->setWordWrap(true);
    m_text->setFont(systemFont(ToastStyle::textSize, QFont::Medium));
    m_text->setObjectName(QStringLiteral("toastText"));

    m_animation = new QVariantAnimation(this);
    m_animation->setEasingCurve(Spring::standardEasing());
    m_animation->setDuration(int(Spring::standard().duration() * 1000));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_presence = v.toDouble();
        relayout();
        update();
    });
    // Hides the overlay only after sliding out. If a new toast arrives during the slide, the
    // animation ends at 1 instead and the widget stays.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_presence <= 0.0)
            QWidget::hide();
    });
    connect(center, &ToastCenter::currentChanged, this, &ToastOverlay::onCurrentChanged);
    // relayout() is needed as well as a repaint because it also sets the label's text colour.
    connect(&Theme::instance(), &Theme::appearanceChanged, this, [this] {
        relayout();
        update();
    });
    host->installEventFilter(this);
    markSheetHost(host);
    setGeometry(host->rect());
    QWidget::hide();
    // Picks up a toast posted before this overlay existed, for which no signal will come.
    onCurrentChanged(center->current());
}

QString ToastOverlay::shownText() const
{
    // m_visible says whether a toast is wanted, not whether the widget is showing: it turns false
    // as the slide out begins, while the label still holds the old text.
    return m_visible ? m_text->text() : QString();
}

void ToastOverlay::onCurrentChanged(const std::optional<ToastMessage> &message)
{
    if (message) {
        // A replacement changes the content in place; only an arrival slides in.
        m_text->setText(message->text);
        m_isError = message->isError;
        m_text->setAccessibleName(message->text);
        const bool arriving = !m_visible;
        // Set before show(), because showEvent() can run inside that call and tests it.
        // markOnScreen() may then be called twice for one toast, and the second call does nothing.
        m_visible = true;
        setGeometry(parentWidget()->rect());
        QWidget::show();
        raise();
        relayout();
        if (arriving)
            animateTo(1.0);
        update();
        if (isVisible())
            m_center->markOnScreen(*message);
    } else if (m_visible) {
        m_visible = false;
        animateTo(0.0);
    }
}

void ToastOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Also when the window opens with a toast already posted (a notice at start-up).
    if (m_visible && m_center->current())
        m_center->markOnScreen(*m_center->current());
}

void ToastOverlay::animateTo(double target)
{
    m_animation->stop();
    if (AnimationClock::instance().reduceMotion()) {
        m_presence = target;
        relayout();
        update();
        if (target <= 0.0)
            QWidget::hide();
        return;
    }
    // Starting from the present position lets a toast that arrives during a slide out turn back
    // without a jump.
    m_animation->setStartValue(m_presence);
    m_animation->setEndValue(target);
    m_animation->start();
}

void ToastOverlay::relayout()
{
    const int available = std::min(ToastStyle::maxWidth, width() - 48);
    // In a host 400 px wide, 352 are available, and padding, icon and spacing leave 295 for the
    // text. Longer text wraps; the floor of 80 keeps a usable column in a very narrow host.
    const int textMax = std::max(80, available - 2 * ToastStyle::padX - ToastStyle::icon - ToastStyle::spacing);
    const QFontMetrics fm(m_text->font());
    const int natural = fm.horizontalAdvance(m_text->text()) + 2;
    const int textWidth = std::min(natural, textMax);
    const int textHeight = m_text->heightForWidth(textWidth) > 0 ? m_text->heightForWidth(textWidth) : fm.height();
    const int h = std::max(textHeight, ToastStyle::icon) + 2 * ToastStyle::padY;
    const int w = textWidth + ToastStyle::icon + ToastStyle::spacing + 2 * ToastStyle::padX;
    // Slides from above the top edge to its place 8 px below it.
    const int restY = ToastStyle::topGap;
    // For a capsule 41 px high this is -55 + 63 × presence: -55 hides it together with its shadow,
    // and 8 is its resting place.
    const int y = int(std::lround(-h - ToastStyle::shadow + (restY + h + ToastStyle::shadow) * m_presence));
    m_capsule = QRect((width() - w) / 2, y, w, h);
    m_text->setGeometry(m_capsule.x() + ToastStyle::padX + ToastStyle::icon + ToastStyle::spacing,
                        m_capsule.y() + (h - textHeight) / 2, textWidth, textHeight);
    QPalette pal = m_text->palette();
    QColor textColor = Theme::textPrimary();
    // The spring overshoots slightly, so presence can pass 1 on the way in and drop below 0 on the
    // way out, while alpha must stay within 0…1.
    textColor.setAlphaF(std::clamp(m_presence, 0.0, 1.0));
    pal.setColor(QPalette::WindowText, textColor);
    m_text->setPalette(pal);
}

// Follows the host's size and keeps the overlay on top of its siblings. The raise is queued
// because ChildAdded arrives while the child is still being added. Events go on to the host as
// usual.
bool ToastOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            relayout();
        } else if (event->type() == QEvent::ChildAdded && m_visible) {
            // Stay above screens that are added later, also while the window is not yet on
            // screen (a notice posted as it opens stays above the page it opens on).
            QMetaObject::invokeMethod(this, [this] { raise(); }, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToastOverlay::paintEvent(QPaintEvent *)
{
    if (m_capsule.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal fade = std::clamp(m_presence, 0.0, 1.0);
    p.setOpacity(fade);
    const QRectF r(m_capsule);
    // A capsule 41 px high gets fully round ends with radius 20.5; from 52 px up the radius stays
    // at 26.
    const qreal radius = std::min<qreal>(r.height() / 2, 26);
    // A soft shadow, then a frosted capsule: the surface nearly opaque with a hairline rim.
    const bool dark = Theme::instance().isDark();
    // Six faint layers overlap most near the capsule and thin out with distance. The largest
    // reaches 9.6 + 3 = 12.6 px below it, within the 14 px that relayout() allows for the shadow.
    for (int i = 6; i >= 1; --i) {
        QPainterPath shadow;
        const qreal grow = i * 1.6;
        shadow.addRoundedRect(r.adjusted(-grow, -grow + 3, grow, grow + 3), radius + grow, radius + grow);
        p.fillPath(shadow, withAlpha(Theme::color(ColorToken::Scrim), (dark ? 14 : 7) / 255.0));
    }
    QPainterPath capsule;
    capsule.addRoundedRect(r, radius, radius);
    p.fillPath(capsule, withAlpha(Theme::background(), 0.94));
    p.fillPath(capsule, withAlpha(Theme::surface(), 0.55));
    p.setPen(QPen(withAlpha(Theme::border(), 0.9), 1));
    p.drawPath(capsule);
    const QRectF icon(r.x() + ToastStyle::padX, r.center().y() - ToastStyle::icon / 2.0, ToastStyle::icon, ToastStyle::icon);
    icons::paint(p, icon, m_isError ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill"),
                 m_isError ? Theme::danger() : Theme::success());
}

} // namespace vesk::ui
