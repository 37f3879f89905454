#pragma once

#include "ui/HoverButton.h"
#include "ui/ThemeColor.h"

#include <QWidget>

#include <optional>

// The tiles of the quiz's rounds: a text on a rounded rectangle with a border, painted by hand
// (no platform button frame). Letter tiles and pair tiles differ only in their style.
namespace vesk::push::ui {

struct QuizTileStyle
{
    qreal fontSize = 20;
    qreal radius = 12;
    qreal borderWidth = 1.5;
    int minWidth = 44;
    int minHeight = 44;
    int padding = 14;       // left and right of the text
    bool wraps = false;     // centred across lines, shrinking down to 0.6 of the size to fit
};

class QuizTile : public vesk::ui::HoverButton
{
    Q_OBJECT
public:
    QuizTile(const QString &text, QuizTileStyle style, QWidget *parent = nullptr);

    // The border colour; the text is drawn in `textColor`; `fill` none paints no background.
    void setColors(vesk::ui::ThemeColor border, vesk::ui::ThemeColor textColor,
                   std::optional<vesk::ui::ThemeColor> fill);
    vesk::ui::ThemeColor borderColor() const { return m_border; }
    void setDimmed(qreal opacity);
    qreal dimmed() const { return m_opacity; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_style.wraps; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont fittedFont(const QRect &area) const;

    QuizTileStyle m_style;
    vesk::ui::ThemeColor m_border;
    vesk::ui::ThemeColor m_text;
    std::optional<vesk::ui::ThemeColor> m_fill;
    qreal m_opacity = 1.0;
};

} // namespace vesk::push::ui
