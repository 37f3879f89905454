/*
 * Shows a match step as two columns of cells, linked to the MatchStep it owns by word id. A click
 * passes the id to the rules, which keep the selection and the matched pairs; their change signal
 * runs refresh(), which reads tints and open states back for both columns and Next. The view
 * itself remembers only the word last selected, so that keyboard focus can move on from there when
 * a cell closes. Cues follow each matched pair or miss, and the results go out through the view's
 * own signal.
 */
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

// Members initialise in the order they are declared, so m_services is already filled when m_rules
// reads from it; the parameter has been moved from by then and must not be used. Without a random
// source of its own, the step draws from Qt's global generator.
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
        // The hash serves look-ups only; the order on screen comes from the layout. An id may
        // occur once per column: a second insert would replace the first cell here, and refresh()
        // would no longer reach it.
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
    // Kept when the selection is cleared, because nextOpenStop() needs the word after the pick
    // that ended it.
    if (m_rules->selectedId())
        m_lastPicked = *m_rules->selectedId();
    for (auto it = m_left.cbegin(); it != m_left.cend(); ++it)
        it.value()->setState(m_rules->leftTint(it.key()), m_rules->leftMatched(it.key()));
    for (auto it = m_rightCells.cbegin(); it != m_rightCells.cend(); ++it)
        it.value()->setState(m_rules->rightTint(it.key()), m_rules->rightMatched(it.key()));
    // What opens first, then the focus leaves a cell about to close, then the cells close: a
    // disabled widget drops the focus, and the keyboard would be left with nothing.
    const auto setOpen = [this](bool opening) {
        // Each pass touches just the widgets whose wanted state equals `opening`: the call with
        // true only enables, the one with false only disables, which leaves room between them to
        // move the focus.
        if (m_rules->isSolved() == opening)
            m_next->setEnabled(opening);
        for (auto it = m_left.cbegin(); it != m_left.cend(); ++it)
            if (m_rules->leftEnabled(it.key()) == opening)
                it.value()->setEnabled(opening);
        for (auto it = m_rightCells.cbegin(); it != m_rightCells.cend(); ++it)
            if (m_rules->rightEnabled(it.key()) == opening)
                it.value()->setEnabled(opening);
    };
    setOpen(true);
    auto *focused = qobject_cast<MatchCell *>(window()->focusWidget());
    // The trip through key() and value() returns the cell itself only if it stands in the left
    // column; otherwise it is looked up as a right cell. Focus outside this view is left alone.
    const bool focusCloses = focused && isAncestorOf(focused)
                             && (m_left.value(m_left.key(focused)) == focused ? !m_rules->leftEnabled(m_left.key(focused))
                                                                             : !m_rules->rightEnabled(m_rightCells.key(focused)));
    if (focusCloses) {
        // With no open stop the focus stays put, and the closing pass below drops it.
        if (QWidget *next = nextOpenStop())
            next->setFocus(Qt::OtherFocusReason);
    }
    setOpen(false);
}

QWidget *MatchStepView::nextOpenStop() const
{
    // The first open word from the one last picked on, in the order of the column: after a
    // right pair the next word, after a wrong one the same word again; Next once none is left.
    const QList<words::Word> &words = m_rules->words();
    // Stays at the first word when nothing has been picked yet.
    qsizetype from = 0;
    for (qsizetype i = 0; i < words.size(); ++i)
        if (words[i].id == m_lastPicked)
            from = i;
    // Wraps round the column once: with four words and the last pick at index 2, the order tried
    // is 2, 3, 0, 1. An empty list never enters the loop, so the remainder is not taken by zero.
    for (qsizetype n = 0; n < words.size(); ++n) {
        const QString &id = words[(from + n) % words.size()].id;
        if (m_rules->leftEnabled(id))
            return m_left.value(id);
    }
    return m_next->isEnabled() ? m_next : nullptr;
}

// ---- cell ----

MatchCell::MatchCell(const QString &text, QWidget *parent)
    : TintedCell(text, {CellStyle::padX, CellStyle::padY, CellStyle::minHeight, CellStyle::fontSize, Qt::AlignHCenter, false}, parent)
{
}

} // namespace vesk::training::ui
