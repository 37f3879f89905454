#pragma once

#include "books/BookRecords.h"
#include "reader/VocabLookup.h"
#include "reader/ui/ReaderServices.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The page's vocabulary in the reader's side panel: one card per item with its category, what
// the learner's words or the dictionary say of it (translation, explanation, a false friend's
// wrong and right reading, the page's example on click) and a button that adds it to the words.
// Each time the panel is made it looks every item up at once, the stored words first; a page
// handed over later with new items looks those up too. Look-ups and adds run to their end when
// the panel goes (an add still toasts and reloads the words).
namespace vesk::reader::ui {

class VocabRow;

class VocabSheet : public QWidget
{
    Q_OBJECT
public:
    VocabSheet(BookPage page, ReaderServices services, QWidget *parent = nullptr);
    ~VocabSheet() override;

    const BookPage &page() const { return m_page; }
    // A new value of the same page (after an edit or a reload): rows follow it, and items that
    // have no entry yet are looked up.
    void setPage(BookPage page);

    const QHash<QString, VocabLookupEntry> &lookups() const { return m_lookups; }
    VocabLookupEntry entry(const QString &itemId) const;
    std::optional<QString> expanded() const { return m_expanded; }
    bool isAdded(const BookVocabItem &item) const;
    bool isAdding(const QString &itemId) const { return m_adding.contains(itemId); }
    QList<VocabRow *> rows() const { return m_rows; }
    VocabRow *row(const QString &itemId) const;
    QLabel *countBadge() const { return m_count; }

    void toggleExpanded(const QString &itemId);
    // Adds the item to the learner's words unless it is there or being added.
    void add(const QString &itemId);

private:
    void loadLookups(bool onlyNew);
    void rebuildRows();
    void refreshRows();
    void refreshRow(const QString &itemId);
    static QCoro::Task<> runPass(QPointer<VocabSheet> self, QList<BookVocabItem> items, bool onlyNew);
    static QCoro::Task<> lookUpItem(QPointer<VocabSheet> self, APIClient *client, BookVocabItem item);
    static QCoro::Task<> addItem(QPointer<VocabSheet> self, ReaderServices services, BookVocabItem item, QString pageId);

    BookPage m_page;
    ReaderServices m_services;
    QHash<QString, VocabLookupEntry> m_lookups;
    std::optional<QString> m_expanded;
    QSet<QString> m_justAdded;
    QSet<QString> m_adding;
    QLabel *m_count;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QList<VocabRow *> m_rows;
};

// One item's card. A click anywhere but on the add button opens or closes its example.
class VocabRow : public QWidget
{
    Q_OBJECT
public:
    VocabRow(const BookVocabItem &item, QWidget *parent = nullptr);
    const BookVocabItem &item() const { return m_item; }
    void setState(const VocabLookupEntry &entry, bool added, bool adding, bool expanded);

    QAbstractButton *addButton() const;
    QString statusText() const; // what the status part shows, line by line ("" while checking)
    bool isChecking() const;
    bool showsExample() const;

Q_SIGNALS:
    void clicked();
    void addClicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool isFalseFriend() const;

    BookVocabItem m_item;
    QAbstractButton *m_add;
    QWidget *m_spinner;
    QLabel *m_unknown;
    QLabel *m_translation;
    QLabel *m_explain;
    QLabel *m_wrong;
    QLabel *m_right;
    QWidget *m_exampleBox;
    QLabel *m_example;
};

// The label of a vocabulary category ("books.wordType" for none).
QString categoryLabel(std::optional<VocabCategory> category);

} // namespace vesk::reader::ui
