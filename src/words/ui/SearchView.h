#pragma once

#include "words/SearchController.h"

#include "ui/CardSection.h"
#include "ui/Sheets.h"
#include "ui/Spinner.h"
#include "ui/ThemedWidget.h"
#include "ui/fox/FoxEmptyState.h"

#include <QWidget>

class QScrollArea;

// The Search tab: one search field; while it is empty the recent searches and the newest
// words, otherwise the back end's hits for the text (searched 0.3 s after typing stops).
namespace vesk::words::ui {

class SearchView : public vesk::ui::ThemedWidget
{
    Q_OBJECT
public:
    SearchView(WordsStore &store, APIClient &client, QWidget *parent = nullptr);

    SearchController &controller() const { return *m_controller; }
    QLineEdit *searchField() const { return m_field->lineEdit(); }
    vesk::ui::CardSection *recentsSection() const { return m_recents; }
    vesk::ui::CardSection *recentlyAddedSection() const { return m_added; }
    vesk::ui::CardSection *resultsSection() const { return m_results; }
    vesk::ui::FoxEmptyState *noResults() const { return m_noResults; }
    QWidget *spinner() const { return m_spinner; }

Q_SIGNALS:
    // A hit or a recently added word was opened: the shell pushes the word screen of the term.
    void openTerm(const QString &term);

protected:
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void rebuild();
    QWidget *recentRow(const RecentSearch &entry);
    QWidget *wordRow(const Word &word);
    QWidget *hitRow(const SearchHit &hit);

    SearchController *m_controller;
    vesk::ui::PageSearchField *m_field;
    QScrollArea *m_scroll;
    QWidget *m_column;
    vesk::ui::CardSection *m_recents;
    vesk::ui::CardSection *m_added;
    vesk::ui::CardSection *m_results;
    vesk::ui::FoxEmptyState *m_noResults;
    vesk::ui::Spinner *m_spinner;
    bool m_rebuildQueued = false;
};

} // namespace vesk::words::ui
