#pragma once

#include "training/TrainingModel.h"
#include "ui/FilterChip.h"
#include "ui/SheetPage.h"

#include <QHash>

class QAbstractButton;

namespace vesk::training {
class TrainingPrefsStore;
}
namespace vesk::ui {
class FilterChip;
}

// The sheet in which the learner chooses how many words a session takes and which word types it
// trains. Every tap writes the store at once (which saves it); "Done" only closes the sheet, so
// closing it any other way loses nothing. It keeps no copy: the chips follow the store.
namespace vesk::training::ui {

class TrainingPreferencesSheet : public vesk::ui::SheetPage
{
    Q_OBJECT
public:
    explicit TrainingPreferencesSheet(TrainingPrefsStore &store, QWidget *parent = nullptr);

    vesk::ui::FilterChip *sizeChip(SessionSize size) const { return m_sizeChips.value(int(size)); }
    vesk::ui::FilterChip *typeChip(words::WordType type) const { return m_typeChips.value(int(type)); }
    QAbstractButton *resetButton() const { return m_reset; }
    QAbstractButton *doneButton() const { return m_done; }

private:
    void refresh();
    QWidget *section(const QString &captionKey, const QList<vesk::ui::FilterChip *> &chips);

    TrainingPrefsStore &m_store;
    QHash<int, vesk::ui::FilterChip *> m_sizeChips;
    QHash<int, vesk::ui::FilterChip *> m_typeChips;
    QAbstractButton *m_reset;
    QAbstractButton *m_done;
};

} // namespace vesk::training::ui
