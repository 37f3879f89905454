#pragma once

#include "words/WordsStore.h"
#include "ui/SheetPage.h"
#include "ui/Toasts.h"

#include <QAbstractButton>
#include <QPointer>

// The sheet that sets one word's learning status. A change runs through the store, which sends
// its current copy of the word with the new status; success closes the sheet, failure (the word
// gone from the list included) shows an error toast and leaves it open. The title and the
// current-status mark show the word as the sheet opened with it.
namespace vesk::words::ui {

class ChangeStatusSheet : public vesk::ui::SheetPage
{
    Q_OBJECT
public:
    // Failures show on `toast` (none: not shown).
    ChangeStatusSheet(Word word, WordsStore &store, vesk::ui::ToastCenter *toast, QWidget *parent = nullptr);

    const Word &word() const { return m_word; }
    bool isBusy() const { return m_busy; }
    QAbstractButton *optionButton(WordStatus status) const { return m_options.value(int(status)); }

    // Chooses a status as a tap on its row does.
    void choose(WordStatus status);

private:
    QCoro::Task<> change(WordStatus status);
    void setBusy(bool busy);

    Word m_word;
    QPointer<WordsStore> m_store;
    QPointer<vesk::ui::ToastCenter> m_toast;
    bool m_busy = false;
    QHash<int, QAbstractButton *> m_options;
};

} // namespace vesk::words::ui
