#pragma once

#include "ui/Theme.h"

#include <QAbstractButton>
#include <QFont>
#include <QIcon>
#include <QMargins>

#include <optional>

class QLabel;

// A chip with an icon of the set and a text on a rounded fill of the chip's colour (sources,
// origin, badges), the text-on-a-circle badge, and the tinted icons of context menus.
namespace vesk::ui {

struct ChipStyle
{
    qreal iconSize = 11;
    qreal textSize = 11;
    QFont::Weight weight = QFont::DemiBold;
    ColorToken color = ColorToken::TextSecondary;
    ColorToken fill = ColorToken::Fill;
    qreal fillOpacity = 1.0;
    QMargins padding{8, 3, 8, 3};
    int spacing = 4;
    int maxWidth = 240;
    int maxLines = 1;  // 1: cut with an ellipsis; more: wraps up to that many lines
    int radius = -1;   // -1: a capsule

    // The colour on itself at 12 % (badges, the origin chip).
    static ChipStyle tinted(ColorToken color, qreal textSize, QFont::Weight weight);
};

// An icon of the set for a menu item, tinted with a token.
QIcon menuIcon(const QString &name, ColorToken color);

// A text centred on a filled circle (numbers, symbols).
class CircleText : public QWidget
{
    Q_OBJECT
public:
    CircleText(QString text, int diameter, const QFont &font, ColorToken fill, qreal fillOpacity,
               std::optional<ColorToken> textColor, QWidget *parent = nullptr); // no text colour: white
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    ColorToken m_fill;
    qreal m_fillOpacity;
    std::optional<ColorToken> m_textColor;
};

class IconChip : public QAbstractButton
{
    Q_OBJECT
public:
    IconChip(QString iconName, QString text, ChipStyle style, QWidget *parent = nullptr);
    QString iconName() const { return m_icon; }
    QString fullText() const { return m_text; }
    QString shownText() const;
    const ChipStyle &style() const { return m_style; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void refresh();
    QString m_icon;
    QString m_text;
    ChipStyle m_style;
    QLabel *m_glyph;
    QLabel *m_label;
};

} // namespace vesk::ui
