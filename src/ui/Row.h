#pragma once

#include "ui/HoverButton.h"
#include "ui/Theme.h"

#include <QWidget>
#include <QPainter>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace vesk::ui {

// The row highlight rule: pressed wins over hover.
struct RowStyle
{
    static constexpr int padX = 16;
    static constexpr int padY = 12;
    static std::optional<ColorToken> background(bool pressed, bool hovering)
    {
        if (pressed)
            return ColorToken::Border;
        if (hovering)
            return ColorToken::Fill;
        return std::nullopt;
    }
};

// A full-width button row inside a card: put any content into contentLayout(). The whole row is
// the hit and hover area; child labels pass their clicks on to it.
class Row : public HoverButton
{
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter &, const QRect &)>;
    explicit Row(QWidget *parent = nullptr);
    // A row `height` high whose content `paint` draws into the padded content rectangle (long
    // lists build these instead of a widget per line).
    Row(int height, Painter paint, QWidget *parent = nullptr);
    // A row with a title and, optionally, trailing secondary text and a chevron.
    static Row *withText(const QString &title, const QString &detail = {}, bool chevron = true);
    QHBoxLayout *contentLayout() const { return m_layout; }
    bool isHovering() const { return isHovered(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QHBoxLayout *m_layout;
    int m_height = 0;
    Painter m_paint;
};

} // namespace vesk::ui
