#pragma once

#include "books/BookRecords.h"
#include "reader/VocabLookup.h"
#include "reader/ui/ReaderServices.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <stop_token>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The page's vocabulary in the reader's side panel: one card per item with its category, what
// the learner's words or the dictionary say of it (translation, explanation, a false friend's
// wrong and right reading, the page's example on click) and a button that adds it to the words.
//
// A page may list any number of items: the panel shows the first kMaxItems with a note, builds
// cards only as they scroll near the viewport, and asks the dictionary only about the cards on
// screen, at most kMaxInFlight at a time; a card the learner's words answer sends nothing. The
// look-ups belong to the panel and end with it; an add runs to its end (it still toasts and
// reloads the words). Every card keeps its own answer, also when two items share an id.
namespace vesk::reader::ui {

class VocabRow;

class VocabSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxItems = 1000;
    static constexpr int kMaxInFlight = 8;
    static constexpr int kRowBatch = 8;  // cards built at a time

    VocabSheet(books::BookPage page, ReaderServices services, QWidget *parent = nullptr);
    ~VocabSheet() override;

    const books::BookPage &page() const { return m_page; }
    // A new value of the same page (after an edit or a reload): cards follow it, keeping what
    // they knew of items still there, and the new items are looked up when on screen.
    void setPage(books::BookPage page);

    // The items the panel lists: the first kMaxItems of the page's.
    int itemCount() const { return int(m_states.size()); }
    VocabLookupEntry entryAt(int index) const;
    // Of the first listed item with this id.
    VocabLookupEntry entry(const QString &itemId) const;
    std::optional<int> expanded() const { return m_expanded; }
    bool isAddedAt(int index) const;
    bool isAdding(const QString &itemId) const;
    // The cards built now, in item order: those near the viewport.
    QList<VocabRow *> rows() const { return m_rows; }
    VocabRow *row(const QString &itemId) const; // of the first item with the id, when built
    VocabRow *rowAt(int index) const;           // of item `index`, when built
    int lookupsInFlight() const { return m_inFlight; }
    QLabel *countBadge() const { return m_count; }
    QLabel *limitNote() const { return m_limitNote; }
    QScrollArea *scrollArea() const { return m_scroll; }

    void toggleExpanded(const QString &itemId);
    void toggleExpandedAt(int index);
    // Adds the item to the learner's words unless it is there or being added.
    void add(const QString &itemId);
    void addAt(int index);
    // Asks the dictionary again about an item whose look-up failed.
    void retryAt(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct ItemState
    {
        quint64 key = 0; // names the item's card for answers that come back later
        VocabLookupEntry entry;
        bool answered = false; // by the learner's words or the dictionary, or being asked
        bool asked = false;    // the learner asked again: looked up even off screen
        bool inFlight = false;
        bool justAdded = false;
        bool adding = false;
    };

    int indexOf(const QString &itemId) const;
    int indexOfKey(quint64 key) const;
    const books::BookVocabItem &itemAt(int index) const { return m_page.vocab.at(index); }
    std::optional<QString> storedTranslation(const QString &term) const;
    void resetStates(const QList<ItemState> &previous, const QList<books::BookVocabItem> &previousItems);
    // Items the learner's words answer (all, or those not answered yet).
    void answerFromWords(bool all);
    void refreshHeader();
    void clearRows();
    void placeSpacers();
    VocabRow *makeRow(int index);
    bool isPlaced(int built) const;
    void buildMoreRows();
    void scheduleWork();
    void refreshRows();
    void refreshRow(int index);
    void pump();
    bool onScreen(int index) const;
    static QCoro::Task<> runPass(QPointer<VocabSheet> self);
    static QCoro::Task<> lookUpItem(QPointer<VocabSheet> self, APIClient *client, books::BookVocabItem item, quint64 key,
                                    std::stop_token stop);
    static QCoro::Task<> addItem(QPointer<VocabSheet> self, ReaderServices services, books::BookVocabItem item, quint64 key,
                                 QString pageId);

    books::BookPage m_page;
    ReaderServices m_services;
    QList<ItemState> m_states; // one per listed item
    quint64 m_nextKey = 1;
    std::optional<int> m_expanded;
    bool m_wordsReady = false; // the pass has the learner's words
    int m_inFlight = 0;
    bool m_workQueued = false;
    std::stop_source m_stop;
    mutable std::optional<QHash<QString, QString>> m_stored; // the learner's words by term key
    QLabel *m_count;
    QLabel *m_limitNote;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QList<VocabRow *> m_rows; // cards of items m_first, m_first + 1, …
    int m_first = 0;
    QList<int> m_above; // heights of the cards let go above the built ones, in order
    QList<int> m_below; // and below them
    QWidget *m_topSpacer;
    QWidget *m_bottomSpacer;
};

// One item's card. A click anywhere but on the add button opens or closes its example.
class VocabRow : public QWidget
{
    Q_OBJECT
public:
    VocabRow(const books::BookVocabItem &item, QWidget *parent = nullptr);
    const books::BookVocabItem &item() const { return m_item; }
    void setState(const VocabLookupEntry &entry, bool added, bool adding, bool expanded);

    QAbstractButton *addButton() const;
    QAbstractButton *retryButton() const { return m_retry; }
    QString statusText() const; // what the status part shows, line by line ("" while checking)
    bool isChecking() const;
    bool showsExample() const;

Q_SIGNALS:
    void clicked();
    void addClicked();
    void retryClicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool isFalseFriend() const;

    books::BookVocabItem m_item;
    QAbstractButton *m_add;
    QWidget *m_spinner;
    QLabel *m_unknown;
    QWidget *m_failedBox;
    QLabel *m_failed;
    QAbstractButton *m_retry;
    QLabel *m_translation;
    QLabel *m_explain;
    QLabel *m_wrong;
    QLabel *m_right;
    QWidget *m_exampleBox;
    QLabel *m_example;
};

// The label of a vocabulary category ("books.wordType" for none).
QString categoryLabel(std::optional<books::VocabCategory> category);

} // namespace vesk::reader::ui
