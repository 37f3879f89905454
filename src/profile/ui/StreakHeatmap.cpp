/*
 * Draws the activity of 28 days as a grid with a title row, row labels and a colour legend. The
 * days given are reduced at once to an array of cells by heatmapCells(), and the painting, the
 * caption and the accessible name all work from that array. cellRect() is the one place that turns
 * an index into a position, and levelColor() the one that turns a level into a colour, so grid,
 * labels and legend agree.
 */
#include "profile/ui/StreakHeatmap.h"

#include "ui/Card.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemedWidget.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk::profile::ui {

namespace {

// The measures in pixels. sizeHint(), cellRect() and the painting add them up separately, so a new
// row or gap has to be entered in each sum it affects.
struct Style
{
    static constexpr int pad = 14;
    static constexpr int rowGap = 12;
    static constexpr int cell = 16;
    static constexpr int cellGap = 4;
    static constexpr int columnGap = 8;
    static constexpr int labelWidth = 16;
    static constexpr int titleHeight = 20;
    static constexpr int swatch = 12;
    static constexpr int legendGap = 6;
    static constexpr int radius = 16;
};

const char *const kRowLabels[7] = {"M", "T", "W", "T", "F", "S", "S"};

// Seven cells with six gaps between them: 7 * 16 + 6 * 4 = 136.
int gridHeight()
{
    return 7 * Style::cell + 6 * Style::cellGap;
}

} // namespace

StreakHeatmap::StreakHeatmap(const QList<qint64> &days, QWidget *parent)
    : QWidget(parent)
    , m_cells(heatmapCells(days))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    vesk::ui::repaintOnThemeChange(this);
    setAccessibleName(activeCaption());
}

// Compares the reduced cells, not the lists, so different lists that give the same cells cause no
// repaint. The accessible name holds the count of active days and has to be renewed with the
// cells.
void StreakHeatmap::setDays(const QList<qint64> &days)
{
    const auto cells = heatmapCells(days);
    if (cells == m_cells)
        return;
    m_cells = cells;
    setAccessibleName(activeCaption());
    update();
}

QString StreakHeatmap::activeCaption() const
{
    return activeCaption(activeDays(m_cells));
}

QString StreakHeatmap::activeCaption(int days)
{
    return tr("%1 / 28 ACTIVE").arg(days);
}

// Level 4 falls under the default, as would a number outside 0 to 4.
QColor StreakHeatmap::levelColor(int level)
{
    switch (level) {
    case 0: return vesk::ui::Theme::fill();
    case 1: return vesk::ui::Theme::color(vesk::ui::ColorToken::HeatmapLow);
    case 2: return vesk::ui::Theme::color(vesk::ui::ColorToken::HeatmapMid);
    case 3: return vesk::ui::Theme::color(vesk::ui::ColorToken::HeatmapHigh);
    default: return vesk::ui::Theme::accent();
    }
}

// Indices run down a column first, then to the next one on the right. Index 8 is column 1, row 1:
// x = 14 + 16 + 8 + 24 = 62 and y = 14 + 20 + 12 + 20 = 66.
QRectF StreakHeatmap::cellRect(int index) const
{
    const int column = index / 7;
    const int row = index % 7;
    const qreal x = Style::pad + Style::labelWidth + Style::columnGap + column * (Style::cell + Style::columnGap);
    const qreal y = Style::pad + Style::titleHeight + Style::rowGap + row * (Style::cell + Style::cellGap);
    return {x, y, qreal(Style::cell), qreal(Style::cell)};
}

// The height is exact, because the vertical policy is fixed: 28 + 20 + 12 + 136 + 12 + 12 = 220.
// The width, 28 + 16 + 96 + 120 = 260, is a minimum that the layout may exceed; the grid then
// stays at the left.
QSize StreakHeatmap::sizeHint() const
{
    const int width = 2 * Style::pad + Style::labelWidth + 4 * (Style::cell + Style::columnGap) + 120;
    const int height = 2 * Style::pad + Style::titleHeight + Style::rowGap + gridHeight() + Style::rowGap + Style::swatch;
    return {width, height};
}

void StreakHeatmap::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    vesk::ui::paintCard(p, QRectF(rect()), {.radius = Style::radius});

    // Title row.
    const QRectF title(Style::pad, Style::pad, width() - 2 * Style::pad, Style::titleHeight);
    p.setFont(vesk::ui::systemFont(14, QFont::Bold));
    p.setPen(vesk::ui::Theme::textPrimary());
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, tr("Last 4 weeks"));
    p.setFont(vesk::ui::systemFont(10.5, QFont::DemiBold));
    p.setPen(vesk::ui::Theme::textSecondary());
    p.drawText(title, Qt::AlignRight | Qt::AlignVCenter, activeCaption());

    // Row labels.
    p.setFont(vesk::ui::systemFont(9));
    // The first seven indices are the leftmost column, so their rectangles give the height of each
    // row.
    for (int row = 0; row < 7; ++row) {
        const QRectF cell = cellRect(row);
        p.drawText(QRectF(Style::pad, cell.top(), Style::labelWidth, Style::cell), Qt::AlignCenter,
                   QString::fromLatin1(kRowLabels[row]));
    }

    // Cells: the most recent day is outlined in the text colour.
    for (int i = 0; i < kHeatmapDays; ++i) {
        const bool latest = i == kHeatmapDays - 1;
        const qreal stroke = latest ? 1.5 : 0.5;
        // A pen is drawn half on either side of its path. Moving the path in by half the stroke
        // keeps the outline inside the cell: with 1.5 the path is 14.5 wide and the outer edge is
        // back at 16.
        const QRectF r = cellRect(i).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
        p.setBrush(levelColor(heatmapLevel(m_cells[size_t(i)])));
        p.setPen(QPen(latest ? vesk::ui::Theme::textPrimary() : vesk::ui::Theme::border(), stroke));
        p.drawRoundedRect(r, 4, 4);
    }

    // Legend.
    const qreal legendY = Style::pad + Style::titleHeight + Style::rowGap + gridHeight() + Style::rowGap;
    p.setFont(vesk::ui::systemFont(9, QFont::Bold));
    p.setPen(vesk::ui::Theme::textSecondary());
    const QFontMetricsF fm(p.font());
    qreal x = Style::pad;
    const QString less = tr("LESS");
    // One pixel more than measured, so that rounding does not clip the last letter; x moves on by
    // the measured width.
    p.drawText(QRectF(x, legendY, fm.horizontalAdvance(less) + 1, Style::swatch), Qt::AlignLeft | Qt::AlignVCenter, less);
    x += fm.horizontalAdvance(less) + Style::legendGap;
    p.setPen(Qt::NoPen);
    for (int level = 0; level <= 4; ++level) {
        p.setBrush(levelColor(level));
        p.drawRoundedRect(QRectF(x, legendY, Style::swatch, Style::swatch), 3, 3);
        x += Style::swatch + Style::legendGap;
    }
    // The swatches were drawn without a pen, and text drawn that way would not show.
    p.setPen(vesk::ui::Theme::textSecondary());
    const QString more = tr("MORE");
    p.drawText(QRectF(x, legendY, fm.horizontalAdvance(more) + 1, Style::swatch), Qt::AlignLeft | Qt::AlignVCenter, more);
}

} // namespace vesk::profile::ui
