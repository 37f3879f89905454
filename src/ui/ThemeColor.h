#pragma once

#include "ui/Theme.h"

#include <QColor>

#include <variant>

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

// `color` with its alpha multiplied by `opacity`.
QColor withAlpha(QColor color, qreal opacity);

} // namespace vesk::ui
