#pragma once

#include "books/BooksAPI.h"
#include "core/i18n/Phrase.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>

// The learner's books in memory, on the GUI thread, for the whole application: the list of
// books and every opened book with its pages. Screens read it and change books only through
// these operations. Nothing is kept on disk.
//
// A change is sent first; the cached values change only once the back end accepted it, and a
// failed change leaves the store as it was and throws the client's error. The two loads never
// throw. A book in `books()` and the same book in `details()` are separate copies; an operation
// updates both where it says so.
namespace vesk::books {

class BooksStore : public QObject
{
    Q_OBJECT
public:
    // Every load and change goes through `client`, which outlives the store.
    explicit BooksStore(APIClient &client, QObject *parent = nullptr);
    ~BooksStore() override;

    // The client every load and change goes through.
    APIClient &client() const { return m_client; }

    // The list as last loaded, in the back end's order; a created book is put first.
    const QList<Book> &books() const { return m_books; }
    // Every book whose pages were loaded, by the id that was asked for.
    const QHash<QString, BookWithPages> &details() const { return m_details; }
    // True while the list is loaded for a store that had no books.
    bool isLoading() const { return m_isLoading; }
    // True once a list load succeeded; false again after reset().
    bool loaded() const { return m_loaded; }
    // True when the last list load failed while the store had no books, so there is no list to
    // show; the next successful load and reset() clear it. loadError() says what failed, in the
    // learner's words (describe()) and the interface language of the moment it is asked.
    bool loadFailed() const { return m_loadFailed; }
    QString loadError() const { return m_loadError.text(); }

    // The first book of the list with `id`, the cached detail of `bookId`, one cached page.
    const Book *book(const QString &id) const;
    const BookWithPages *detail(const QString &bookId) const;
    const BookPage *page(const QString &bookId, const QString &pageId) const;

    // GET /books unless loaded and not `force`. A reload of a list that has books is silent
    // (isLoading stays false). Failures keep what was there, and set loadFailed when that is
    // no books.
    QCoro::Task<> load(bool force = false);
    // GET /books/<id> into details(); with `touch`, the book is also reported as opened
    // (PATCH, in flight beside the GET, its outcome dropped). Failures keep an earlier copy.
    QCoro::Task<> loadDetail(QString bookId, bool touch);

    // Sets the title (cover) of the cached detail and of the first listed book with the id.
    QCoro::Task<> rename(QString bookId, QString title);
    QCoro::Task<> setCover(QString bookId, QString url);
    // Puts the created book first. When a reload already listed it, that entry moves to the
    // front instead of showing twice. When the answer was lost after the request went out, the
    // list is asked again: a new book with the title and cover is the one created (createOnce()).
    QCoro::Task<Book> create(QString title, std::optional<QString> coverUrl);
    // Appends the page to the cached detail and counts it on the listed book (an unknown
    // count taken as 0). When the answer was lost after the request went out, the book is asked
    // again: a new page (one the cached detail did not hold) with the text and photo is the one
    // added.
    QCoro::Task<BookPage> addPage(QString bookId, QString text, std::optional<QString> photoUrl);
    // Puts the returned page in place of the first cached page with the id; the list is untouched.
    QCoro::Task<> updatePageText(QString bookId, QString pageId, QString text);
    // Removes every cached page with the id and lowers the listed book's count, never below 0
    // (an unknown count taken as 1). A page the back end answers 404 for counts as deleted.
    QCoro::Task<> deletePage(QString bookId, QString pageId);

    // Empties the store at sign-out. Answers of requests started before it are dropped, so one
    // learner never sees the previous one's books. isLoading is left to the load in flight.
    void reset();

Q_SIGNALS:
    // The list changed (books added, removed, reordered or edited).
    void booksChanged();
    // The cached detail of `bookId` was added, replaced, edited or dropped.
    void detailChanged(const QString &bookId);
    void isLoadingChanged(bool isLoading);
    void loadedChanged(bool loaded);
    void loadFailedChanged(bool loadFailed);

private:
    QCoro::Task<Book> createBookOnce(QString title, std::optional<QString> coverUrl);
    QCoro::Task<BookPage> addPageOnce(QString bookId, QString text, std::optional<QString> photoUrl);
    void setBooks(QList<Book> books);
    void setIsLoading(bool value);
    void setLoaded(bool value);
    void setLoadFailed(bool value, const Phrase &error = {});
    Book *findBook(const QString &id);
    // Applies `edit` to the first listed book with `id`; signals when it changed something.
    template<typename F>
    void editBook(const QString &id, F edit);
    template<typename F>
    void editDetail(const QString &id, F edit);

    APIClient &m_client;
    QList<Book> m_books;
    QHash<QString, BookWithPages> m_details;
    bool m_isLoading = false;
    bool m_loaded = false;
    bool m_loadFailed = false;
    Phrase m_loadError;

    quint64 m_generation = 0;   // bumped by reset(): answers of an older generation are dropped
    quint64 m_loadsStarted = 0; // each list load's number, in the order they started
    quint64 m_loadApplied = 0;  // the newest list load whose answer was applied
};

} // namespace vesk::books
