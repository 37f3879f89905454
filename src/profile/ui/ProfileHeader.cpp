/*
 * Lays out and paints the parts of a profile header by hand with QPainter. Each widget settles its
 * geometry in its constructor or size hint, and its paintEvent relies on the same numbers, so a
 * size changed in one place has to be changed in the other. The shapes look their theme colours up
 * while painting, so a repaint is enough to pick up a new theme.
 */
#include "profile/ui/ProfileHeader.h"

#include "core/i18n/Localization.h"
#include "ui/AvatarView.h"
#include "ui/Icons.h"
#include "ui/SystemFont.h"
#include "ui/Card.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemedWidget.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>

namespace vesk::profile::ui {

HeaderCard::HeaderCard(QWidget *parent) : QWidget(parent)
{
    vesk::ui::repaintOnThemeChange(this);
    setContentsMargins(0, 0, 0, shadowRoom); // room for the shadow below
}

void HeaderCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card stops short of the widget's bottom by the same shadowRoom the constructor reserves
    // as a margin, so the two must stay equal for contents to sit on the card.
    const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -shadowRoom);
    // A soft shadow of the accent below the card.
    for (int i = 6; i >= 1; --i) {
        QPainterPath glow;
        // Six faint layers add up where they overlap, which makes the soft edge. For i = 6, grow
        // is 15 and the layer reaches 9 px past each side and 15 px below the card; for i = 1,
        // grow is 2.5 and it is inset 3.5 px at the sides.
        const qreal grow = i * 2.5;
        glow.addRoundedRect(card.adjusted(-grow + 6, 12 - grow + 4, grow - 6, grow), radius + grow, radius + grow);
        p.fillPath(glow, vesk::ui::withAlpha(vesk::ui::Theme::accent(), 0.22 / 6));
    }
    const vesk::ui::CardStyle surface{.radius = radius, .fill = vesk::ui::ColorToken::Accent};
    vesk::ui::paintCard(p, card, surface);
    // Set only after the shadow and the card are painted, since the clip would cut the shadow
    // away. It trims the circle, which runs 50 px past the right edge and 60 px above the top.
    p.setClipPath(vesk::ui::cardOutline(card, surface));
    p.setPen(Qt::NoPen);
    p.setBrush(vesk::ui::withAlpha(vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor), int(255 * 0.15) / 255.0));
    p.drawEllipse(QRectF(card.right() - 200 + 50, card.top() - 60, 200, 200));
}

AvatarBadge::AvatarBadge(vesk::ui::AvatarView *avatar, QAbstractButton *pencil, QWidget *parent) : QWidget(parent)
{
    // 100 + 2 * 4 gives 108, so the disc shows as a 4 px ring around a 100 px avatar.
    const int side = avatarSize + 2 * ring;
    setFixedSize(side, side);
    avatar->setParent(this);
    avatar->move(ring, ring);
    // Reparented after the avatar so that it stacks above it; at 108 - 30 = 78 a 30 px button ends
    // flush with the badge's corner.
    pencil->setParent(this);
    pencil->move(side - 30, side - 30);
}

void AvatarBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor));
    p.drawEllipse(QRectF(rect()));
}

PencilButton::PencilButton(QWidget *parent) : vesk::ui::HoverButton(parent)
{
    setFixedSize(30, 30);
    setAccessibleName(localized(QStringLiteral("profile.editProfile")));
    setToolTip(accessibleName());
    vesk::ui::repaintOnThemeChange(this);
}

void PencilButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // On the avatar's white disc in both appearances: a dark badge in the light one (the
    // primary text), the accent in the dark one, where the primary text is near white.
    p.setPen(QPen(vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor), 3));
    p.setBrush(vesk::ui::Theme::instance().isDark() ? vesk::ui::Theme::accent() : vesk::ui::Theme::textPrimary());
    // Inset by half the 3 px pen, so the whole stroke stays inside the button.
    p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    vesk::ui::icons::paint(p, QRectF(9, 9, 12, 12), QStringLiteral("pencil"), vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor));
}

HeaderChip::HeaderChip(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setFont(vesk::ui::systemFont(11, QFont::Bold));
    setContentsMargins(12, 5, 12, 5);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, vesk::ui::withAlpha(vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor), int(255 * 0.9) / 255.0));
    setPalette(pal);
}

void HeaderChip::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(vesk::ui::withAlpha(vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor), int(255 * 0.2) / 255.0), 1));
    p.setBrush(vesk::ui::withAlpha(vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor), int(255 * 0.15) / 255.0));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // The label opens its own painter on this widget, so this one must be finished first. The text
    // then lands on top of the capsule.
    p.end();
    QLabel::paintEvent(event);
}

WhiteButton::WhiteButton(const QString &text, QWidget *parent) : vesk::ui::HoverButton(parent)
{
    setText(text);
    setAccessibleName(text);
    setFont(vesk::ui::systemFont(14, QFont::Bold));
}

QSize WhiteButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // Left padding, icon, gap, text and right padding: 52 px plus the text's width. paintEvent
    // places the icon at 16 and the text at 36 to match.
    return {16 + 14 + 6 + fm.horizontalAdvance(text()) + 16, 10 + std::max(fm.height(), 14) + 10};
}

void WhiteButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isDown() ? 0.85 : 1.0);
    p.setPen(Qt::NoPen);
    p.setBrush(vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor));
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    const QColor accent = vesk::ui::Theme::accent();
    vesk::ui::icons::paint(p, QRectF(16, (height() - 14) / 2.0, 14, 14), QStringLiteral("pencil"), accent);
    p.setPen(accent);
    p.setFont(font());
    p.drawText(QRectF(16 + 14 + 6, 0, width() - 36 - 16, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace vesk::profile::ui
