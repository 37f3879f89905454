/*
 * Builds and paints the small controls of the sign-in screens: a themed label, a text link and a
 * secondary button with a leading mark. The label recolours itself when the theme signals a
 * change, while the two buttons look up their colours at each paint. The marked button's busy flag
 * and its visibility together decide whether it is subscribed to the shared animation clock.
 */
#include "auth/AuthKit.h"

#include "ui/AnimationClock.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QPainter>

namespace vesk::auth::kit {

using ui::Theme;

QLabel *plainLabel(const QString &text, QFont f, QWidget *parent, ui::ColorToken color)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(f);
    label->setWordWrap(true);
    // Captures the token rather than a colour, so each run looks up the value for the current
    // appearance.
    const auto paint = [label, color] {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Theme::color(color));
        label->setPalette(pal);
    };
    paint();
    // The label is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    QObject::connect(&Theme::instance(), &Theme::appearanceChanged, label, paint);
    return label;
}

// ---- link ----

LinkButton::LinkButton(const QString &title, QFont f, QWidget *parent)
    : ui::HoverButton(parent)
{
    setText(title);
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LinkButton::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + 4, fontMetrics().height() + 6};
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor c = Theme::accent();
    if (!isEnabled())
        c = Theme::textSecondary();
    else if (isDown())
        c = ui::withAlpha(c, 0.7);
    p.setPen(c);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- marked secondary button ----

MarkedSecondaryButton::MarkedSecondaryButton(const QString &title, QWidget *parent)
    : ui::SecondaryButton(QString(), parent) // the capsule is painted by the kit, the label here
    , m_title(title)
{
    setAccessibleName(title);
    // Connected for the button's whole life; the busy test keeps an idle button from repainting
    // when other controls run the clock.
    connect(&ui::AnimationClock::instance(), &ui::AnimationClock::tick, this, [this] {
        if (m_busy)
            update();
    });
}

void MarkedSecondaryButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    // A button made busy while hidden does not subscribe here; showEvent() does it once the button
    // appears.
    if (busy && isVisible())
        ui::AnimationClock::instance().subscribe(this);
    else
        ui::AnimationClock::instance().unsubscribe(this);
    update();
}

void MarkedSecondaryButton::showEvent(QShowEvent *e)
{
    ui::SecondaryButton::showEvent(e);
    if (m_busy)
        ui::AnimationClock::instance().subscribe(this);
}

void MarkedSecondaryButton::hideEvent(QHideEvent *e)
{
    ui::SecondaryButton::hideEvent(e);
    ui::AnimationClock::instance().unsubscribe(this);
}

QSize MarkedSecondaryButton::sizeHint() const
{
    const QSize base = ui::SecondaryButton::sizeHint();
    // The 80 px hold the 20 px mark, the 10 px gap and 25 px on either side, so a 100 px title
    // asks for at least 180.
    return {std::max(base.width(), fontMetrics().horizontalAdvance(m_title) + 80), base.height()};
}

void MarkedSecondaryButton::paintEvent(QPaintEvent *e)
{
    ui::SecondaryButton::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isDown() ? ui::ButtonStyle::secondaryPressedOpacity : 1.0);
    constexpr int markSize = 20;
    constexpr int spacing = 10;
    const int textWidth = fontMetrics().horizontalAdvance(m_title);
    // Mark, gap and title are centred as one group: 200 px wide with a 70 px title gives x = 50,
    // and the title starts at 80.
    int x = (width() - (markSize + spacing + textWidth)) / 2;
    const QRectF markRect(x, (height() - markSize) / 2.0, markSize, markSize);
    if (m_busy) {
        ui::Spinner::paintSpinner(p, markRect, Theme::textSecondary());
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::textPrimary());
        p.drawEllipse(markRect);
        p.setPen(Theme::fill());
        p.setFont(kit::font(13, QFont::Bold));
        p.drawText(markRect, Qt::AlignCenter, QStringLiteral("G"));
    }
    x += markSize + spacing;
    p.setPen(Theme::textPrimary());
    p.setFont(font());
    p.drawText(QRect(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, m_title);
}

} // namespace vesk::auth::kit
