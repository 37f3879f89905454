/*
 * Builds a sheet that explains one statistic and closes itself from its button. The constructor
 * lays out empty labels and ends in refresh(), which asks statInfo() for the texts of the stored
 * kind and statistics. setStats() replaces the statistics and takes the same path, so first
 * showing and later updates share one way of filling the labels.
 */
#include "profile/ui/StatInfoSheet.h"

#include "ui/Buttons.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Sheets.h"
#include "ui/Theme.h"
#include "ui/ThemedWidget.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <optional>

namespace vesk::profile::ui {

namespace {

// The statistic's symbol beside the title, tinted like its card.
class SymbolView : public QWidget
{
public:
    SymbolView(QString icon, vesk::ui::ColorToken tint, QWidget *parent) : QWidget(parent), m_icon(std::move(icon)), m_tint(tint)
    {
        setFixedSize(22, 22);
        vesk::ui::repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        vesk::ui::icons::paint(p, QRectF(rect()), m_icon, vesk::ui::Theme::color(m_tint));
    }

private:
    QString m_icon;
    vesk::ui::ColorToken m_tint;
};

} // namespace

StatInfoSheet::StatInfoSheet(StatKind kind, const std::optional<ReviewStats> &stats, QWidget *parent)
    : vesk::ui::ThemedWidget(parent)
    , m_kind(kind)
    , m_stats(stats)
{
    setObjectName(QStringLiteral("statInfoSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 28, 20, 20);
    column->setSpacing(12);

    // Read here for the symbol alone; the three texts are filled in by refresh() at the end.
    const StatInfo info = statInfo(kind, stats);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    // The streak takes the warning colour, every other kind the accent colour.
    m_icon = new SymbolView(info.icon, kind == StatKind::Streak ? vesk::ui::ColorToken::Warning : vesk::ui::ColorToken::Accent, this);
    titleRow->addWidget(m_icon);
    m_title = vesk::ui::label(QString(), 20, QFont::Bold, vesk::ui::ColorToken::TextPrimary, this);
    m_title->setWordWrap(false);
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    m_headline = vesk::ui::label(QString(), 15, QFont::Bold, vesk::ui::ColorToken::TextPrimary, this);
    m_headline->setObjectName(QStringLiteral("statHeadline"));
    column->addWidget(m_headline);
    m_explanation = vesk::ui::label(QString(), 14, QFont::Normal, vesk::ui::ColorToken::TextSecondary, this);
    m_explanation->setObjectName(QStringLiteral("statExplanation"));
    column->addWidget(m_explanation);
    // Takes the spare height, which keeps the button at the bottom edge of the sheet.
    column->addStretch(1);
    m_gotIt = new vesk::ui::PrimaryButton(tr("Got it"), this);
    m_gotIt->setObjectName(QStringLiteral("gotIt"));
    connect(m_gotIt, &QAbstractButton::clicked, this, [this] { vesk::ui::dismiss(this); });
    column->addWidget(m_gotIt);
    // Has to come after the three labels are made, since it writes to each of them.
    refresh();
}

// Missing statistics are passed on as they are: the wording for that case is up to statInfo().
void StatInfoSheet::setStats(const std::optional<ReviewStats> &stats)
{
    m_stats = stats;
    refresh();
}

// Reads the label itself, so it gives what the last refresh() put on screen.
QString StatInfoSheet::headline() const
{
    return m_headline->text();
}

QString StatInfoSheet::explanation() const
{
    return m_explanation->text();
}

void StatInfoSheet::refresh()
{
    const StatInfo info = statInfo(m_kind, m_stats);
    m_title->setText(info.title);
    m_headline->setText(info.headline);
    m_explanation->setText(info.explanation);
}

// Fills the whole sheet with the background colour, asked for at each paint so that a repaint
// picks up a changed theme.
void StatInfoSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), vesk::ui::Theme::background());
}

} // namespace vesk::profile::ui
