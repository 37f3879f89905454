#include "words/WordListModel.h"

#include <algorithm>

namespace vesk::words {

WordListModel::WordListModel(WordsStore &store, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(&store)
{
    connect(&store, &WordsStore::wordsChanged, this, [this](const WordsChange &change) {
        if (const WordFilterIndex *loaded = m_store->loadedFilterIndex())
            m_index = *loaded;
        else
            m_index.invalidate();
        Q_EMIT wordsChanging(change);
        recompute(change, true);
    });
    connect(&store, &WordsStore::isLoadingChanged, this, &WordListModel::contentChanged);
    recompute();
}

void WordListModel::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    recompute();
    Q_EMIT searchChanged();
}

void WordListModel::setFilters(const WordFilters &filters)
{
    if (filters == m_filters)
        return;
    m_filters = filters;
    recompute();
    Q_EMIT filtersChanged();
}

void WordListModel::setLocale(const QLocale &locale)
{
    m_locale = locale;
    m_index.invalidate();
    recompute();
}

const Word *WordListModel::wordAt(int row) const
{
    if (!m_store || row < 0 || row >= m_rows.size())
        return nullptr;
    const qsizetype at = m_rows[row];
    return at < m_store->words().size() ? &m_store->words()[at] : nullptr;
}

int WordListModel::rowOf(const QString &id) const
{
    return int(m_ids.indexOf(id));
}

WordsEmptyState WordListModel::emptyState(bool loading) const
{
    return wordsEmptyState(m_rows.isEmpty(), loading, m_search, m_filters);
}

int WordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant WordListModel::data(const QModelIndex &index, int role) const
{
    const Word *w = wordAt(index.row());
    if (!w || index.parent().isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return w->word;
    case WordIdRole:
        return w->id;
    case WordRole:
        return QVariant::fromValue(w);
    default:
        return {};
    }
}

namespace {

// Qt's own comparison hands a null pointer to memcmp when both lists are empty and only one has
// storage (two searches in a row that match nothing).
bool sameRows(const QList<qsizetype> &a, const QList<qsizetype> &b)
{
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin());
}

} // namespace

void WordListModel::recompute(const WordsChange &change, bool wordsChanged)
{
    static const QList<Word> none;
    const QList<Word> &words = m_store ? m_store->words() : none;
    QList<qsizetype> rows = m_index.filterAndSort(words, m_search, m_filters, m_locale);
    if (!wordsChanged && sameRows(rows, m_rows)) {
        // A search or filter that leaves the rows as they were changes nothing on screen.
        Q_EMIT contentChanged();
        return;
    }
    QStringList ids;
    ids.reserve(rows.size());
    for (qsizetype at : rows)
        ids.append(words[at].id);

    if (ids == m_ids) {
        // The same rows in the same places: only the contents of changed words may differ (the
        // list view lays out every row again on any dataChanged, so none is sent needlessly).
        const bool samePlaces = sameRows(rows, m_rows);
        m_rows = std::move(rows);
        if (!m_ids.isEmpty() && (wordsChanged || !samePlaces)) {
            if (wordsChanged && !change.updated.isEmpty()) {
                for (const QString &id : change.updated)
                    if (const int row = rowOf(id); row >= 0)
                        Q_EMIT dataChanged(index(row), index(row));
            } else {
                // Other words behind the same ids (repeated ids), or a change the ids can't tell.
                Q_EMIT dataChanged(index(0), index(int(m_ids.size()) - 1));
            }
        }
        Q_EMIT contentChanged();
        return;
    }

    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList persistent = persistentIndexList();
    QStringList persistentIds;
    persistentIds.reserve(persistent.size());
    for (const QModelIndex &i : persistent)
        persistentIds.append(i.row() < m_ids.size() ? m_ids[i.row()] : QString());
    m_rows = std::move(rows);
    m_ids = std::move(ids);
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QString &id : persistentIds) {
        const int row = id.isEmpty() ? -1 : rowOf(id);
        moved.append(row >= 0 ? index(row) : QModelIndex());
    }
    changePersistentIndexList(persistent, moved);
    Q_EMIT layoutChanged();
    Q_EMIT contentChanged();
}

} // namespace vesk::words
