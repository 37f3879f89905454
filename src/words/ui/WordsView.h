#pragma once

#include "words/WordListModel.h"
#include "words/WordsReloader.h"
#include "words/ui/Presenters.h"

#include "ui/BarButton.h"
#include "ui/PullToRefresh.h"
#include "ui/ScreenBar.h"
#include "ui/Sheets.h"
#include "ui/Spinner.h"
#include "ui/ThemedWidget.h"
#include "ui/fox/FoxEmptyState.h"

#include "ui/ConfirmationSheet.h"
#include "ui/LoadFailureNotice.h"
#include <QAbstractButton>
#include <QPointer>

class QLabel;
class QListView;
class QMenu;

// The Words tab: the bar (title with the number of words, reload, training preferences,
// filters, search field), the filtered and sorted list with its row actions, the empty states,
// and the reload rules. It changes the list only through the store.
namespace vesk::ui {
class LinkButton;
}

namespace vesk::words::ui {

class WordRow;
class NotInListCard;

class WordsView : public vesk::ui::ThemedWidget
{
    Q_OBJECT
public:
    WordsView(WordsStore &store, WordScreenServices services, QWidget *parent = nullptr);
    ~WordsView() override;

    WordListModel &model() const { return *m_model; }
    WordsReloader &reloader() const { return *m_reloader; }
    QListView *list() const { return m_list; }
    QLineEdit *searchField() const { return m_search->lineEdit(); }
    vesk::ui::ScreenBar *bar() const { return m_bar; }
    vesk::ui::BarButton *reloadButton() const { return m_reloadButton; }
    vesk::ui::BarButton *prefsButton() const { return m_prefsButton; }
    vesk::ui::BarButton *filtersButton() const { return m_filtersButton; }
    // The empty state's fox, made when first asked for (a list with words never needs it).
    vesk::ui::FoxEmptyState *emptyFox() const;
    QAbstractButton *notInListButton() const;
    QWidget *spinner() const { return m_spinner; }
    // What shows in place of the list when its first load failed, and the line under the search
    // field when a later one failed and the list shown is the one loaded before.
    vesk::ui::LoadFailureNotice *loadFailure() const { return m_failure; }
    QLabel *reloadFailedLabel() const { return m_staleText; }
    QWidget *reloadFailedNotice() const { return m_stale; }
    QAbstractButton *reloadFailedRetry() const;

    // The content of the sheet on screen, if any, and closing it.
    QWidget *presentedSheet() const;
    void closeSheet();
    vesk::ui::ConfirmationSheet *deleteConfirmation() const { return m_confirm; }

    // Row actions, as the context menu and the keys start them.
    QMenu *contextMenuFor(int row);
    void editWord(const Word &word);
    void changeStatus(const Word &word);
    void confirmDelete(const Word &word);
    void showFilters();
    void showPreferences();
    void showAdd(const QString &query);

Q_SIGNALS:
    // A row was opened: the shell pushes the word screen of this term.
    void openTerm(const QString &term);

protected:
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;
    void themeChanged() override;

private:
    void present(QWidget *content);
    void refreshBar();
    void refreshEmptyState();
    void refreshLoadFailure();
    // Whether the screen shows that a load is on its way (one it asked for, or the first).
    bool showsLoadOnWay() const;
    void placeOverlays();
    QCoro::Task<> deleteNow(Word word);
    const Word *currentWord() const;
    bool handleRowClick(const QPoint &pos);

    WordsStore &m_store;
    WordScreenServices m_services;
    WordListModel *m_model;
    WordsReloader *m_reloader;
    vesk::ui::BarButton *m_reloadButton;
    vesk::ui::BarButton *m_prefsButton;
    vesk::ui::BarButton *m_filtersButton;
    vesk::ui::ScreenBar *m_bar;
    vesk::ui::PageSearchField *m_search;
    QWidget *m_barBox;
    WordRow *m_delegate;
    QListView *m_list;
    mutable vesk::ui::FoxEmptyState *m_fox = nullptr;
    NotInListCard *m_notInList;
    vesk::ui::Spinner *m_spinner;
    vesk::ui::LoadFailureNotice *m_failure;
    QWidget *m_stale;
    QLabel *m_staleText;
    vesk::ui::LinkButton *m_staleRetry;
    QPointer<vesk::ui::Sheet> m_sheet;
    QPointer<vesk::ui::ConfirmationSheet> m_confirm;
    QPointer<QMenu> m_menu;
};

} // namespace vesk::words::ui
