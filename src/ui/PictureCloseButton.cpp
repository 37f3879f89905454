/*
 * Paints the button in layers: a disc with a dark outline, a thin light rim just inside it, then
 * the icon in the centre. Hovering and pressing change only the strength of the disc.
 */
#include "ui/PictureCloseButton.h"

#include "core/i18n/Localization.h"
#include "ui/Icons.h"
#include "ui/ThemeColor.h"
#include "ui/Theme.h"

#include <QPainter>

namespace vesk::ui {

PictureCloseButton::PictureCloseButton(QWidget *parent) : HoverButton(parent)
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(localized(QStringLiteral("common.close")));
    setAccessibleDescription(localized(QStringLiteral("common.escapeCloses")));
    setToolTip(localized(QStringLiteral("common.closeWithEscape")));
}

void PictureCloseButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 2 pixel pen is centred on the edge, so a 1 pixel inset keeps its outer half inside the
    // widget.
    const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
    // A soft dark halo first, so the disc's edge stands off a bright picture.
    p.setPen(QPen(withAlpha(Theme::color(ColorToken::Scrim), 60 / 255.0), 2));
    // Pressed is tested before hovered, as both usually hold together; the factor is about 0.55 at
    // rest, 0.67 hovered and 0.75 pressed.
    p.setBrush(withAlpha(Theme::color(ColorToken::Scrim), (isDown() ? 190 : isHovered() ? 170 : 140) / 255.0));
    p.drawEllipse(disc);
    p.setPen(QPen(withAlpha(Theme::color(ColorToken::TextOnColor), 110 / 255.0), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disc.adjusted(1, 1, -1, -1));
    const qreal icon = 16;
    icons::paint(p, QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon), QStringLiteral("xmark"), Theme::color(ColorToken::TextOnColor));
}

} // namespace vesk::ui
