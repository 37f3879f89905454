#pragma once

#include "ui/HoverButton.h"

#include <QString>

// The destructive role for a button that is not a filled capsule (for that, a PrimaryButton
// tinted ColorToken::Danger): the label, and an optional leading symbol, in the danger colour.
namespace vesk::ui {

struct DestructiveStyle
{
    qreal fontSize = 15;
    QFont::Weight weight = QFont::DemiBold;
    // Room beyond the label: the width with the symbol, the height over one line of text.
    int padX = 16;
    int padY = 12;
    // A fixed height instead of the line and padY.
    int height = 0;
    // A leading symbol at the left edge (the label then sits at textLeft, aligned left); none
    // when empty: the label is centred.
    QString icon;
    qreal iconSize = 16;
    int textLeft = 0;
    // A danger-tinted capsule behind the label while hovered (8 %) or pressed (16 %).
    bool capsule = false;
    qreal hoveredOpacity = 1.0;
    qreal pressedOpacity = 1.0;
    qreal disabledOpacity = 1.0;

    // The plain text button: fades while hovered or pressed.
    static DestructiveStyle text();
    // The text button that shows a tinted capsule while hovered or pressed.
    static DestructiveStyle capsuleOnHover();
    // The symbol and the label, fading while hovered, pressed or disabled.
    static DestructiveStyle withIcon(const QString &icon);
};

class DestructiveButton : public HoverButton
{
    Q_OBJECT
public:
    DestructiveButton(const QString &text, const DestructiveStyle &style, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    DestructiveStyle m_style;
};

} // namespace vesk::ui
