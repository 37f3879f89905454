#pragma once

#include "ui/FilterChip.h"
#include "ui/SheetPage.h"
#include "words/WordFilters.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

// The sheet in which the learner chooses statuses, types and the sort order. Every tap goes
// straight to the list behind it through `apply`; closing it keeps the choices.
namespace vesk::words::ui {

class WordFiltersSheet : public vesk::ui::SheetPage
{
    Q_OBJECT
public:
    using Apply = std::function<void(const WordFilters &)>;
    WordFiltersSheet(WordFilters filters, Apply apply, QWidget *parent = nullptr);

    const WordFilters &filters() const { return m_filters; }
    vesk::ui::FilterChip *statusChip(WordStatus status) const { return m_statusChips.value(int(status)); }
    vesk::ui::FilterChip *typeChip(WordType type) const { return m_typeChips.value(int(type)); }
    vesk::ui::FilterChip *sortChip(WordSort sort) const { return m_sortChips.value(int(sort)); }
    QAbstractButton *resetButton() const { return m_reset; }
    QAbstractButton *doneButton() const { return m_done; }

private:
    void set(WordFilters filters);
    void refresh();
    QWidget *section(const QString &captionKey, const QList<vesk::ui::FilterChip *> &chips);

    WordFilters m_filters;
    Apply m_apply;
    QHash<int, vesk::ui::FilterChip *> m_statusChips;
    QHash<int, vesk::ui::FilterChip *> m_typeChips;
    QHash<int, vesk::ui::FilterChip *> m_sortChips;
    QAbstractButton *m_reset;
    QAbstractButton *m_done;
};

} // namespace vesk::words::ui
