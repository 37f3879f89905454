/*
 * Builds a header from the parts asked for: one row split by a stretch, and a progress strip under
 * it when wanted. Parts left out are never created and their pointers stay null, so callers must
 * check an accessor's result unless they asked for that part.
 */
#include "ui/GameHeader.h"

#include "ui/ProgressStrip.h"
#include "ui/ScoreBadge.h"
#include "ui/StreakCounter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk::ui {

GameHeader::GameHeader(const Parts &parts, QWidget *parent) : QWidget(parent), m_prefix(parts.positionPrefix)
{
    setObjectName(QStringLiteral("gameHeader"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(parts.stripGap);
    m_row = new QHBoxLayout;
    m_row->setSpacing(8);
    if (parts.position) {
        m_position = positionLabel(this, parts.positionSize, parts.positionPrefix);
        m_row->addWidget(m_position);
    }
    // Splits the row: what is added before it sits at the start, what comes later at the end.
    m_row->addStretch(1);
    // Tests whether a value is present, not the value itself, so a streak of 0 still shows the
    // capsule.
    if (parts.streak) {
        m_streak = new StreakCounter(*parts.streak, this);
        m_row->addWidget(m_streak);
    }
    if (parts.score) {
        m_score = new ScoreBadge(*parts.score, this);
        m_row->addWidget(m_score);
    }
    column->addLayout(m_row);
    if (parts.progress) {
        m_progress = new ProgressStrip(*parts.progress, parts.progressColor, this);
        column->addWidget(m_progress);
    }
}

void GameHeader::setLeading(QWidget *widget)
{
    // Index 0 puts the widget ahead of the position label too, if there is one.
    m_row->insertWidget(0, widget);
}

void GameHeader::addTrailing(QWidget *widget)
{
    m_row->addWidget(widget);
}

void GameHeader::setPosition(int position, int count)
{
    // The ui:: is needed because this method's own name hides the free function.
    if (m_position)
        ui::setPosition(m_position, position, count, m_prefix);
}

} // namespace vesk::ui
