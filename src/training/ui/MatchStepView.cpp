#include "training/ui/MatchStepView.h"

#include "core/i18n/Localization.h"
#include "ui/Labels.h"
#include "ui/Theme.h"
#include "ui/fox/FoxCoach.h"
#include "ui/fox/FoxReaction.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vesk::training::ui {

using vesk::ui::ColorToken;
using vesk::ui::Theme;

namespace {

struct CellStyle
{
    static constexpr int padX = 12;
    static constexpr int padY = 10;
    static constexpr int minHeight = 56;
    static constexpr qreal fontSize = 15;
};

} // namespace

MatchStepView::MatchStepView(const TrainingStep &step, StepServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_rules(new MatchStep(step.words, *m_services.fox,
                            m_services.random ? *m_services.random : *QRandomGenerator::global(), this))
    , m_next(new NextButton)
{
    setObjectName(QStringLiteral("matchStep"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 24);
    column->setSpacing(12);
    QLabel *header = vesk::ui::label(localized(QStringLiteral("training.matchPairs")).toUpper(), 10, QFont::Bold, ColorToken::Accent);
    QFont headerFont = header->font();
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    header->setFont(headerFont);
    column->addWidget(header);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(12);
    auto *leftColumn = new QVBoxLayout;
    auto *rightColumn = new QVBoxLayout;
    leftColumn->setSpacing(10);
    rightColumn->setSpacing(10);
    for (const words::Word &w : m_rules->words()) {
        auto *cell = new MatchCell(MatchStep::leftText(w));
        connect(cell, &QAbstractButton::clicked, this, [this, id = w.id] { m_rules->pickLeft(id); });
        m_left.insert(w.id, cell);
        leftColumn->addWidget(cell);
    }
    for (const words::Word &w : m_rules->right()) {
        auto *cell = new MatchCell(MatchStep::rightText(w));
        connect(cell, &QAbstractButton::clicked, this, [this, id = w.id] { m_rules->pickRight(id); });
        m_rightCells.insert(w.id, cell);
        rightColumn->addWidget(cell);
    }
    leftColumn->addStretch(1);
    rightColumn->addStretch(1);
    columns->addLayout(leftColumn, 1);
    columns->addLayout(rightColumn, 1);
    column->addLayout(columns);
    if (m_services.fox) {
        column->addSpacing(28);
        column->addWidget(new vesk::ui::FoxCoach(200, *m_services.fox), 0, Qt::AlignHCenter);
    }
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(stepScrollArea(content, this), 1);
    layout->addWidget(withMargins(m_next, 16, 4, 16, 8));
    connect(m_next, &QAbstractButton::clicked, this, &MatchStepView::next);

    connect(m_rules, &MatchStep::changed, this, &MatchStepView::refresh);
    connect(m_rules, &MatchStep::pairMatched, this, [this] { m_services.cue(true); });
    connect(m_rules, &MatchStep::wordMissed, this, [this] { m_services.cue(false); });
    connect(m_rules, &MatchStep::solved, this, &MatchStepView::solved);
    refresh();
}

void MatchStepView::setPaused(bool paused)
{
    m_rules->setPaused(paused);
}

void MatchStepView::refresh()
{
    for (auto it = m_left.cbegin(); it != m_left.cend(); ++it) {
        it.value()->setState(m_rules->leftTint(it.key()), m_rules->leftMatched(it.key()));
        it.value()->setEnabled(m_rules->leftEnabled(it.key()));
    }
    for (auto it = m_rightCells.cbegin(); it != m_rightCells.cend(); ++it) {
        it.value()->setState(m_rules->rightTint(it.key()), m_rules->rightMatched(it.key()));
        it.value()->setEnabled(m_rules->rightEnabled(it.key()));
    }
    m_next->setEnabled(m_rules->isSolved());
}

// ---- cell ----

MatchCell::MatchCell(const QString &text, QWidget *parent)
    : TintedCell(text, {CellStyle::padX, CellStyle::padY, CellStyle::minHeight, CellStyle::fontSize, Qt::AlignHCenter, false}, parent)
{
}

} // namespace vesk::training::ui
