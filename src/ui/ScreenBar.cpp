/*
 * Lays out a bar with a centred title, an optional subtitle and a replaceable widget at the right.
 * The title block and the trailing row overlap in one grid cell, and the trailing row starts with
 * a stretch that must stay its first item.
 */
#include "ui/ScreenBar.h"

#include "ui/Labels.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk::ui {

namespace {

struct BarStyle
{
    static constexpr qreal titleSize = 15;
    static constexpr qreal subtitleSize = 11.5;
    static constexpr int padX = 24;
    static constexpr int padY = 8;
    static constexpr int minHeight = 56;
};

} // namespace

ScreenBar::ScreenBar(const QString &title, const std::optional<QString> &subtitle, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(BarStyle::padX, BarStyle::padY, BarStyle::padX, BarStyle::padY);
    setMinimumHeight(BarStyle::minHeight);

    auto *titles = new QVBoxLayout();
    titles->setSpacing(1);
    titles->setAlignment(Qt::AlignCenter);
    m_title = themedLabel(title, BarStyle::titleSize, QFont::DemiBold, ColorToken::TextPrimary, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    titles->addWidget(m_title, 0, Qt::AlignHCenter);
    // An empty string still creates the label, so it can be filled later; without a value there is
    // none, and setSubtitle then does nothing.
    if (subtitle) {
        m_subtitle = themedLabel(*subtitle, BarStyle::subtitleSize, QFont::Normal, ColorToken::TextSecondary, this);
        m_subtitle->setAlignment(Qt::AlignCenter);
        m_subtitle->setWordWrap(true);
        titles->addWidget(m_subtitle, 0, Qt::AlignHCenter);
    }

    // Both layers share one cell: the trailing row never pushes the title off centre.
    m_trailingRow = new QHBoxLayout();
    m_trailingRow->setSpacing(8);
    m_trailingRow->addStretch(1);
    grid->addLayout(m_trailingRow, 0, 0);
    grid->addLayout(titles, 0, 0, Qt::AlignCenter);
    if (trailing)
        setTrailing(trailing);
}

void ScreenBar::setSubtitle(const QString &text)
{
    if (!m_subtitle || m_subtitle->text() == text)
        return;
    m_subtitle->setText(text);
    // Applies the new text size at once instead of waiting for the next layout event.
    layout()->activate();
}

void ScreenBar::setTrailing(QWidget *trailing)
{
    // Index 0 is the stretch that pushes the content right, so removal starts at 1. Passing null
    // just empties the row.
    while (m_trailingRow->count() > 1) {
        QLayoutItem *item = m_trailingRow->takeAt(1);
        // The replaced widget is deleted here, so callers must not keep using it. Deletion is
        // deferred because the call may come from that widget's own signal.
        if (item->widget())
            item->widget()->deleteLater();
        // Frees the layout item alone; a layout item does not own its widget.
        delete item;
    }
    if (trailing)
        m_trailingRow->addWidget(trailing, 0, Qt::AlignVCenter);
}

} // namespace vesk::ui
