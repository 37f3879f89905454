#pragma once

#include "ui/Theme.h"

#include <QAbstractButton>
#include <QWidget>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <variant>

class QPainter;

// Small painting helpers shared by the painted controls: theme-aware colours that are resolved
// at paint time, the system font at a pixel size, and the tinted SVG icon set.
namespace vesk::ui {

// A colour as a widget keeps it: a theme token, a light/dark pair, or a fixed colour.
// resolve() picks the value for the current appearance, so a repaint follows a theme switch.
class ThemeColor
{
public:
    ThemeColor(ColorToken token) : m_value(token) {} // NOLINT: implicit on purpose
    ThemeColor(const QColor &fixed) : m_value(fixed) {} // NOLINT
    static ThemeColor pair(QRgb light, QRgb dark) { return ThemeColor(Pair{light, dark}); }

    QColor resolve() const;
    bool operator==(const ThemeColor &other) const { return resolveFor(Appearance::Light) == other.resolveFor(Appearance::Light) && resolveFor(Appearance::Dark) == other.resolveFor(Appearance::Dark); }
    QColor resolveFor(Appearance appearance) const;

private:
    struct Pair
    {
        QRgb light;
        QRgb dark;
    };
    explicit ThemeColor(Pair pair) : m_value(pair) {}
    std::variant<ColorToken, QColor, Pair> m_value;
};

// The system font at a size in logical pixels (fractional sizes round to the nearest pixel).
QFont systemFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

// A capsule (fully rounded ends) filling `rect`.
void fillCapsule(QPainter &painter, const QRectF &rect, const QColor &color);

// The base of the painted buttons: a pointing-hand cursor, a hover flag that follows the pointer
// over the whole widget, and a repaint when the appearance changes.
class HoverButton : public QAbstractButton
{
    Q_OBJECT
public:
    bool isHovered() const { return m_hovered; }

protected:
    explicit HoverButton(QWidget *parent = nullptr);
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    bool m_hovered = false;
};

// A widget that paints itself from the theme: themeChanged() runs whenever the appearance
// changes (a repaint unless overridden).
class ThemedWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ThemedWidget(QWidget *parent = nullptr);

protected:
    virtual void themeChanged() { update(); }
};

// `color` with its alpha multiplied by `opacity`.
QColor withAlpha(QColor color, qreal opacity);

// Repaints `widget` whenever the appearance changes (for widgets that paint from tokens).
void repaintOnThemeChange(QWidget *widget);

namespace icons {
// The monochrome icon `name` (":/icons/<name>.svg") tinted with `color`, `size` logical pixels
// square at the given device pixel ratio. Cached; a missing icon gives a null pixmap.
QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 1.0);
// Draws the icon centred in `rect` at the painter's device pixel ratio.
void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);
bool exists(const QString &name);
// The application's badge in its own colours, fitted into `rect` (splash, sign-in screens).
void paintLogo(QPainter &painter, const QRectF &rect);
} // namespace icons

} // namespace vesk::ui
