#pragma once

#include "ui/Theme.h"

#include <QAbstractButton>

#include <optional>

namespace vesk::ui {

// A round button with one icon of the set: `diameter` across, filled with `fill` (no fill: a bare
// icon that darkens while pressed), the icon in `tint`.
class RoundIconButton : public QAbstractButton
{
    Q_OBJECT
public:
    RoundIconButton(const QString &iconName, int diameter, int iconSize, QWidget *parent = nullptr);
    // No tint: a white icon.
    void setColors(std::optional<ColorToken> fill, std::optional<ColorToken> tint);
    std::optional<ColorToken> fillToken() const { return m_fill; }
    QString iconName() const { return m_icon; }
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    int m_diameter;
    int m_iconSize;
    std::optional<ColorToken> m_fill = ColorToken::Fill;
    std::optional<ColorToken> m_tint = ColorToken::TextSecondary;
};

} // namespace vesk::ui
