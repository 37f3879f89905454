/*
 * Turns a stored colour into a QColor for an appearance, whichever of its three forms it has; a
 * fixed colour is the same in both.
 */
#include "ui/ThemeColor.h"

#include "ui/Keyboard.h"

namespace vesk::ui {

QColor ThemeColor::resolveFor(Appearance appearance) const
{
    if (const auto *token = std::get_if<ColorToken>(&m_value))
        return Theme::color(*token, appearance);
    if (const auto *fixed = std::get_if<QColor>(&m_value))
        return *fixed;
    const auto &pair = std::get<Pair>(m_value);
    return QColor::fromRgb(appearance == Appearance::Dark ? pair.dark : pair.light);
}

QColor ThemeColor::resolve() const
{
    return resolveFor(Theme::instance().appearance());
}

QColor withAlpha(QColor color, qreal opacity)
{
    // Multiplies rather than replaces: alpha 0.5 at opacity 0.5 becomes 0.25.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

} // namespace vesk::ui
