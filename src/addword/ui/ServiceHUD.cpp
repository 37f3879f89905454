/*
 * Shows one short status message at a time, either in a frameless capsule window or as a desktop
 * notification, as chosen at construction. show() cancels the pending hide, records the message,
 * displays it and announces it. A message that is not a working one then starts hideLater(), which
 * ends in hideNow() unless a newer message stops it. The panel is made at the first message and
 * reused, and setStatus() has to run before place(), because centring needs the width that the
 * text gives.
 */
#include "addword/ui/ServiceHUD.h"

#include "platform/Desktop.h"
#include "platform/Notifier.h"
#include "ui/Capsule.h"
#include "ui/Icons.h"
#include "ui/Panel.h"
#include "ui/PlainToolTip.h"
#include "ui/Spinner.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace vesk::addword::ui {

namespace {

// The panel's look, in logical pixels.
struct PanelStyle
{
    // The shadow loop in paintEvent() counts down from this margin in steps of 2, so changing it
    // also changes the number of shadow layers.
    static constexpr int outer = 8;          // transparent margin around the capsule
    static constexpr int padX = 16;          // inside the capsule
    static constexpr int padY = 11;
    static constexpr int spacing = 10;       // icon to text
    static constexpr int iconSize = 18;
    static constexpr int spinnerSize = 16;
    static constexpr int fontSize = 14;
    static constexpr int topGap = 16;        // below the top of the available area
    static constexpr int screenMargin = 32;  // the panel is at most this much narrower than the screen
    static constexpr qreal fillOpacity = 0.94;
};

} // namespace

StatusPanel::StatusPanel(bool translucent)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::X11BypassWindowManagerHint)
    , m_translucent(translucent)
{
    setObjectName(QStringLiteral("addWordStatusPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    setFocusPolicy(Qt::NoFocus);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(PanelStyle::outer + PanelStyle::padX, PanelStyle::outer + PanelStyle::padY,
                            PanelStyle::outer + PanelStyle::padX, PanelStyle::outer + PanelStyle::padY);
    row->setSpacing(PanelStyle::spacing);
    // The window follows the layout's size hint, so it grows and shrinks with the text. A hidden
    // widget takes no room, which lets the spinner and the icon share one place in the row.
    row->setSizeConstraint(QLayout::SetFixedSize);
    m_spinner = new vesk::ui::Spinner(this, PanelStyle::spinnerSize);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(PanelStyle::iconSize, PanelStyle::iconSize);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("statusText"));
    // Markup characters in a message appear as typed instead of being read as rich text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(false);
    m_label->setFont(vesk::ui::systemFont(PanelStyle::fontSize, QFont::Medium));
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    connect(&vesk::ui::Theme::instance(), &vesk::ui::Theme::appearanceChanged, this, [this] { applyTheme(); });
    applyTheme();
}

// Colours are fixed into the label's palette and the icon's pixmap, so both are made again
// whenever the appearance or the kind changes.
void StatusPanel::applyTheme()
{
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, vesk::ui::Theme::textPrimary());
    m_label->setPalette(p);
    // The icon is hidden while working, so its old pixmap can stay; setStatus() comes through here
    // again with the next kind.
    if (m_kind != StatusKind::Working) {
        const bool done = m_kind == StatusKind::Done;
        m_icon->setPixmap(vesk::ui::icons::pixmap(done ? QStringLiteral("checkmark.circle.fill")
                                                 : QStringLiteral("exclamationmark.triangle.fill"),
                                            done ? vesk::ui::Theme::success() : vesk::ui::Theme::warning(), PanelStyle::iconSize,
                                            devicePixelRatioF()));
    }
    update();
}

void StatusPanel::setStatus(StatusKind kind, const QString &text)
{
    // Set before applyTheme(), which picks the icon and its colour from m_kind.
    m_kind = kind;
    m_text = text;
    m_spinner->setVisible(kind == StatusKind::Working);
    m_icon->setVisible(kind != StatusKind::Working);
    applyTheme();

    // One line, never wrapped; a text wider than the screen allows is cut in the middle and
    // shown whole in the tool tip.
    int maxText = QWIDGETSIZE_MAX;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const int maxPanel = screen->geometry().width() - PanelStyle::screenMargin;
        // On a screen 1920 wide the panel may take 1888, less 48 for margins and padding, 18 for
        // the icon and 10 for the gap, which leaves 1812 for the text. The floor of 40 keeps the
        // limit positive on a tiny screen.
        maxText = std::max(40, maxPanel - 2 * (PanelStyle::outer + PanelStyle::padX) - PanelStyle::iconSize
                                   - PanelStyle::spacing);
    }
    const QFontMetrics metrics(m_label->font());
    const QString shown = metrics.horizontalAdvance(text) > maxText ? metrics.elidedText(text, Qt::ElideMiddle, maxText)
                                                                     : text;
    m_label->setText(shown);
    // An empty tip clears the one left by an earlier, longer message.
    vesk::ui::setPlainToolTip(this, shown == text ? QString() : text);
    setWindowTitle(text);
    setAccessibleName(text);
    // The mask below is cut from rect(), so the window must have its new size first.
    adjustSize();
    if (!m_translucent) {
        // No compositor: the corners outside the capsule are cut away instead.
        QPainterPath path;
        const QRectF capsule = QRectF(rect()).adjusted(PanelStyle::outer, PanelStyle::outer, -PanelStyle::outer,
                                                       -PanelStyle::outer);
        // A radius of half the height gives fully round ends. The mask is rebuilt for each message
        // because the width changes with the text.
        path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    update();
}

QString StatusPanel::shownText() const
{
    return m_label->text();
}

void StatusPanel::place()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // For an area 1920 wide starting at 0, a panel 300 wide lands at x = 810. The width includes
    // the margin on both sides, so the capsule itself is centred too.
    move(area.x() + (area.width() - width()) / 2, area.top() + PanelStyle::topGap);
}

void StatusPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule =
        QRectF(rect()).adjusted(PanelStyle::outer, PanelStyle::outer, -PanelStyle::outer, -PanelStyle::outer);
    if (m_translucent) {
        // A soft shadow in the transparent margin.
        for (int i = PanelStyle::outer; i > 0; i -= 2) {
            // Four capsules are drawn, for i = 8, 6, 4 and 2. Their faint alpha adds up where they
            // overlap, so the shadow is darkest near the capsule, and the shift of 2 makes it fall
            // downwards.
            const QRectF r = capsule.adjusted(-i, -i + 2, i, i + 2);
            vesk::ui::fillCapsule(p, r, vesk::ui::withAlpha(vesk::ui::Theme::color(vesk::ui::ColorToken::Scrim), 6 / 255.0));
        }
    }
    QColor fill = vesk::ui::Theme::surface();
    if (m_translucent)
        fill = vesk::ui::withAlpha(fill, PanelStyle::fillOpacity);
    vesk::ui::fillCapsule(p, capsule, fill);
    p.setPen(QPen(vesk::ui::Theme::border(), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1 px pen on pixel centres, which keeps the outline sharp and
    // inside the fill.
    const QRectF edge = capsule.adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
}

ServiceHUD::Presentation ServiceHUD::presentationForDesktop()
{
    return platform::isWayland() ? Presentation::Notice : Presentation::Panel;
}

ServiceHUD::ServiceHUD(Presentation presentation, platform::Notifier &notifier, QObject *parent)
    : QObject(parent)
    , m_presentation(presentation)
    , m_notifier(notifier)
{
}

ServiceHUD::~ServiceHUD()
{
    if (m_hide)
        m_hide->request_stop();
    // The panel has no parent widget to delete it. Deleting a null pointer does nothing, so no
    // message need ever have been shown.
    delete m_panel;
}

void ServiceHUD::show(StatusKind kind, const QString &text)
{
    // This runs for working messages too. If a done message is followed a second later by a
    // working one, the old hide must not take the new message away.
    if (m_hide) {
        m_hide->request_stop();
        m_hide.reset();
    }
    m_current = Status{kind, text};
    if (m_presentation == Presentation::Notice) {
        platform::Notification notice;
        // hideNow() removes the notice by this same identifier.
        notice.identifier = QString::fromLatin1(kNoticeIdentifier);
        notice.title = QStringLiteral("VESK");
        notice.body = text;
        notice.sound = false;
        m_notifier.post(notice);
    } else {
        if (!m_panel)
            m_panel = new StatusPanel(platform::hasCompositor());
        m_panel->setStatus(kind, text);
        m_panel->place();
        m_panel->show();
        m_panel->raise();
    }
    Q_EMIT shown(kind, text);
    if (kind != StatusKind::Working) {
        m_hide.emplace();
        // The task is not awaited: it starts at once and runs on after the returned object is
        // dropped.
        hideLater(m_hide->get_token());
    }
}

QCoro::Task<> ServiceHUD::hideLater(std::stop_token stop)
{
    QPointer<ServiceHUD> self(this);
    const bool slept = co_await Clock::instance().sleep(kHideAfter, stop);
    // The token is tested as well as the sleep result, because a new message may arrive between
    // the end of the wait and this point. m_hide would then belong to that message.
    if (!self || !slept || stop.stop_requested())
        co_return;
    // Cleared first, so that a listener of hidden() finds hidePending() false.
    m_hide.reset();
    hideNow();
}

void ServiceHUD::hideNow()
{
    // Emptied before hidden() is emitted, so listeners see no current message. The panel is only
    // hidden, ready for the next one.
    m_current.reset();
    if (m_presentation == Presentation::Notice)
        m_notifier.remove(QString::fromLatin1(kNoticeIdentifier));
    else if (m_panel)
        m_panel->hide();
    Q_EMIT hidden();
}

} // namespace vesk::addword::ui
