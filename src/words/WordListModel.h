#pragma once

#include "words/WordFilters.h"
#include "words/WordsStore.h"

#include <QAbstractListModel>
#include <QPointer>

// The word list as the Words tab shows it: the store's words narrowed by the search text and
// the filters, in the filters' order, recomputed on every change of either and of the
// store (from per-word keys kept until the store's words change). A change that leaves the same rows in place keeps selections and the scroll position;
// a change of rows moves persistent indexes (the selection) along with their word.
namespace vesk::words {

class WordListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { WordIdRole = Qt::UserRole + 1, WordRole };

    explicit WordListModel(WordsStore &store, QObject *parent = nullptr);

    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    const WordFilters &filters() const { return m_filters; }
    void setFilters(const WordFilters &filters);
    // The alphabetical order's locale (the current one unless a test sets another).
    void setLocale(const QLocale &locale);

    // Null for a row outside the list.
    const Word *wordAt(int row) const;
    int rowOf(const QString &id) const;
    WordsStore &store() const { return *m_store; }

    // What to show in place of rows, while the screen shows the list loading or not.
    WordsEmptyState emptyState(bool loading) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void filtersChanged();
    void searchChanged();
    // The rows, the store's loading state or anything else emptyState() reads changed.
    void contentChanged();
    // The store's words changed; sent before the rows are recomputed, so that what is kept per
    // word (row heights) can be dropped before the view asks again.
    void wordsChanging(const vesk::words::WordsChange &change);

private:
    // `wordsChanged`: the store's words changed (by `change`), not only the search or filters.
    void recompute(const WordsChange &change = {}, bool wordsChanged = false);

    QPointer<WordsStore> m_store;
    QString m_search;
    WordFilters m_filters;
    QLocale m_locale;
    QList<qsizetype> m_rows;  // positions in the store's list
    QStringList m_ids;        // the id of each row
    WordFilterIndex m_index;  // rebuilt when the store's words change
};

} // namespace vesk::words

Q_DECLARE_METATYPE(const vesk::words::Word *)
