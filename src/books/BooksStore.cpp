/*
 * Operations start on the GUI thread, wait for the back end in a coroutine, and come back to
 * change the cache. Since the store may be destroyed or emptied during the wait, those that change
 * it note a QPointer and m_generation beforehand and compare both before touching a member. Single
 * edits go through editBook and editDetail, whole lists through setBooks; these signal only on a
 * real difference. List loads can overlap, so they are also numbered to keep an older answer from
 * replacing a newer one.
 */
#include "books/BooksStore.h"

#include "core/net/CreateOnce.h"
#include "core/net/FailureText.h"
#include "core/threads/WorkerPool.h"

#include <QCoroFuture>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace vesk::books {

namespace {

// BookWithPages has no equality of its own: the store compares what it shows.
bool sameDetail(const BookWithPages &a, const BookWithPages &b)
{
    // The pages are compared as lists, so a changed order counts as a difference as much as a
    // changed page.
    return a.id == b.id && a.title == b.title && a.coverUrl == b.coverUrl && a.pages == b.pages;
}

} // namespace

BooksStore::BooksStore(APIClient &client, QObject *parent)
    : QObject(parent)
    , m_client(client)
{
}

BooksStore::~BooksStore() = default;

// The pointer leads into m_books itself: don't keep it across a co_await or a change of the list.
const Book *BooksStore::book(const QString &id) const
{
    for (const Book &b : m_books)
        if (b.id == id)
            return &b;
    return nullptr;
}

// Walking the non-const list detaches it from copies taken through books(), so an edit made
// through the pointer stays in this store.
Book *BooksStore::findBook(const QString &id)
{
    for (Book &b : m_books)
        if (b.id == id)
            return &b;
    return nullptr;
}

// The pointer leads into the hash, and an insert or reset() can invalidate it. A book not loaded
// yet gives null.
const BookWithPages *BooksStore::detail(const QString &bookId) const
{
    const auto it = m_details.constFind(bookId);
    return it == m_details.constEnd() ? nullptr : &*it;
}

const BookPage *BooksStore::page(const QString &bookId, const QString &pageId) const
{
    const BookWithPages *d = detail(bookId);
    return d ? d->page(pageId) : nullptr;
}

template<typename F>
void BooksStore::editBook(const QString &id, F edit)
{
    Book *b = findBook(id);
    if (!b)
        return;
    // The copy lets an edit that changes nothing stay silent: renaming "A" to "A" emits no
    // booksChanged.
    const Book before = *b;
    edit(*b);
    if (!(before == *b))
        Q_EMIT booksChanged();
}

template<typename F>
void BooksStore::editDetail(const QString &id, F edit)
{
    const auto it = m_details.find(id);
    if (it == m_details.end())
        return;
    const BookWithPages before = *it;
    edit(*it);
    // The signal carries the key of the hash, which is the id that listeners asked for.
    if (!sameDetail(before, *it))
        Q_EMIT detailChanged(id);
}

// Answers may arrive out of order. With loads 1 and 2 in flight, if 2 answers first m_loadApplied
// becomes 2 and the late answer of 1 is dropped; if 1 answers first, both are applied in turn.
QCoro::Task<> BooksStore::load(bool force)
{
    if (m_loaded && !force)
        co_return;
    QPointer<BooksStore> self(this);
    const quint64 generation = m_generation;
    const quint64 number = ++m_loadsStarted;
    setIsLoading(m_books.isEmpty());

    std::optional<QList<Book>> answer;
    Phrase failure;
    bool cancelled = false;
    try {
        QByteArray body = co_await client().send(BooksAPI::requests::fetchBooks());
        // Decoded on a pool thread: a library of any size never holds up the window. A decoding
        // failure comes back here and is reported as any other failure.
        using Decoded = std::pair<std::optional<QList<Book>>, std::exception_ptr>;
        // The lambda is mutable so that the body can be moved on into the decoder instead of being
        // copied.
        QFuture<Decoded> decoding = QtConcurrent::run(&workerPool(), [body = std::move(body)]() mutable -> Decoded {
            try {
                return {APIClient::decodeEnvelope<QList<Book>>(std::move(body)), nullptr};
            } catch (...) {
                // QtConcurrent would deliver an exception that is no QException wrapped in
                // QUnhandledException. Carried as a value it keeps its type, which failurePhrase
                // and isCancellation need to see.
                return {std::nullopt, std::current_exception()};
            }
        });
        Decoded decoded = co_await decoding;
        if (decoded.second)
            std::rethrow_exception(decoded.second);
        answer = std::move(decoded.first);
    } catch (const std::exception &e) {
        // A failed load keeps what was there; with nothing there, it says what failed.
        failure = failurePhrase(e);
        cancelled = isCancellation(e);
    } catch (...) {
    }
    // This test comes before any member is read, because the store may have been destroyed during
    // the waits.
    if (!self)
        co_return;
    if (generation == m_generation && number > m_loadApplied) {
        if (answer) {
            m_loadApplied = number;
            // The list is in place before loadedChanged is emitted, so its listeners already find
            // the new books.
            setBooks(std::move(*answer));
            setLoaded(true);
            setLoadFailed(false);
        } else if (!cancelled && m_books.isEmpty()) {
            // A cancelled load is no failure to show. An exception outside std::exception still
            // is, with an empty phrase.
            setLoadFailed(true, failure);
        }
    }
    // The load started last ends the loading state; an earlier one finishing leaves it on. This
    // runs outside the generation test, so a load overtaken by reset() still ends it.
    if (number == m_loadsStarted)
        setIsLoading(false);
}

// The id is taken by value: a reference could dangle once the coroutine has been suspended.
QCoro::Task<> BooksStore::loadDetail(QString bookId, bool touch)
{
    QPointer<BooksStore> self(this);
    const quint64 generation = m_generation;
    APIClient &api = client();
    if (touch)
        BooksAPI::touchBook(bookId, api); // runs beside the fetch; never throws

    // Decoded, and compared with the copy held, on a pool thread: a page with any number of
    // vocabulary items never holds up the window.
    std::optional<BookWithPages> held;
    // A copy goes to the pool thread, since m_details may change on the GUI thread in the
    // meantime.
    if (const BookWithPages *d = detail(bookId))
        held = *d;
    struct Decoded
    {
        std::optional<BookWithPages> book;
        bool same = false;
    };
    Decoded decoded;
    try {
        QByteArray body = co_await api.send(BooksAPI::requests::fetchBook(bookId));
        QFuture<Decoded> decoding = QtConcurrent::run(&workerPool(), [body = std::move(body), held = std::move(held)] {
            Decoded out;
            try {
                out.book = APIClient::decodeEnvelope<BookWithPages>(body);
                out.same = held && sameDetail(*held, *out.book);
            } catch (...) {
                // Unreadable: the copy held stays.
            }
            return out;
        });
        decoded = co_await decoding;
    } catch (...) {
        // An earlier cached copy stays.
    }
    // A failed request and an unreadable body both arrive here with no book. An answer equal to
    // the held copy is dropped too, which spares the screens a rebuild.
    if (!self || !decoded.book || decoded.same || generation != m_generation)
        co_return;
    m_details.insert(bookId, std::move(*decoded.book));
    Q_EMIT detailChanged(bookId);
}

QCoro::Task<> BooksStore::rename(QString bookId, QString title)
{
    QPointer<BooksStore> self(this);
    const quint64 generation = m_generation;
    // An error thrown here leaves the coroutine before either edit, so the cache keeps the old
    // title.
    co_await BooksAPI::renameBook(bookId, title, client());
    if (!self || generation != m_generation)
        co_return;
    editDetail(bookId, [&](BookWithPages &d) { d.title = title; });
    editBook(bookId, [&](Book &b) { b.title = title; });
}

QCoro::Task<> BooksStore::setCover(QString bookId, QString url)
{
    QPointer<BooksStore> self(this);
    const quint64 generation = m_generation;
    co_await BooksAPI::setBookCover(bookId, url, client());
    if (!self || generation != m_generation)
        co_return;
    // Neither edit adds a book: where the id is not cached or not listed, that half does nothing.
    editDetail(bookId, [&](BookWithPages &d) { d.coverUrl = url; });
    editBook(bookId, [&](Book &b) { b.coverUrl = url; });
}

// This is a plain function that returns createOnce's task, so the known ids are collected before
// the request goes out. The lambdas hold copies and the client, not the store, and so can outlive
// it.
QCoro::Task<Book> BooksStore::createBookOnce(QString title, std::optional<QString> coverUrl)
{
    // A book listed before is not the one made here, whatever its title.
    QSet<QString> known;
    for (const Book &b : std::as_const(m_books))
        known.insert(b.id);
    APIClient &api = client();
    // The three functions send the request, fetch the list to search, and recognise the new book
    // in it.
    return createOnce<Book>([title, coverUrl, &api] { return BooksAPI::createBook(title, coverUrl, api); },
                            [&api] { return BooksAPI::fetchBooks(api); },
                            [title, coverUrl, known](const Book &b) {
                                return !known.contains(b.id) && b.title == title && b.coverUrl == coverUrl;
                            });
}

QCoro::Task<BookPage> BooksStore::addPageOnce(QString bookId, QString text, std::optional<QString> photoUrl)
{
    // A page the book held before is not the one added here, whatever its text.
    QSet<QString> known;
    // Without a cached detail the set stays empty, and the match rests on text and photo alone.
    if (const BookWithPages *held = detail(bookId))
        for (const BookPage &p : held->pages)
            known.insert(p.id);
    APIClient &api = client();
    return createOnce<BookPage>([bookId, text, photoUrl, &api] { return BooksAPI::addBookPage(bookId, text, photoUrl, api); },
                                [bookId, &api]() -> QCoro::Task<QList<BookPage>> {
                                    const BookWithPages book = co_await BooksAPI::fetchBook(bookId, api);
                                    co_return book.pages;
                                },
                                [text, photoUrl, known](const BookPage &p) {
                                    return !known.contains(p.id) && p.text == text && p.photoUrl == photoUrl;
                                });
}

QCoro::Task<Book> BooksStore::create(QString title, std::optional<QString> coverUrl)
{
    QPointer<BooksStore> self(this);
    const quint64 generation = m_generation;
    Book created = co_await createBookOnce(std::move(title), std::move(coverUrl));
    // The caller still gets the book after a reset(); the emptied cache is left alone.
    if (!self || generation != m_generation)
        co_return created;
    // A live reload may have listed the new book before this answer came: one tile, first.
    QList<Book> books = m_books;
    // The work is done on a copy, so setBooks signals once for removal and insertion together:
    // with c created, [a, c, b] becomes [c, a, b].
    const auto listed = std::find_if(books.begin(), books.end(), [&](const Book &b) { return b.id == created.id; });
    if (listed != books.end())
        books.erase(listed);
    books.prepend(created);
    setBooks(std::move(books));
    co_return created;
}

QCoro::Task<BookPage> BooksStore::addPage(QString bookId, QString text, std::optional<QString> photoUrl)
{
    QPointer<BooksStore> self(this);
    const quint64 generation = m_generation;
    BookPage added = co_await addPageOnce(bookId, std::move(text), std::move(photoUrl));
    if (!self || generation != m_generation)
        co_return added;
    editDetail(bookId, [&](BookWithPages &d) { d.pages.append(added); });
    editBook(bookId, [](Book &b) { b.pageCount = b.pageCount.value_or(0) + 1; });
    co_return added;
}

QCoro::Task<> BooksStore::updatePageText(QString bookId, QString pageId, QString text)
{
    QPointer<BooksStore> self(this);
    const quint64 generation = m_generation;
    // The back end's page replaces the whole entry below, so its other fields are refreshed along
    // with the text.
    const BookPage updated = co_await BooksAPI::updateBookPageText(bookId, pageId, text, client());
    if (!self || generation != m_generation)
        co_return;
    editDetail(bookId, [&](BookWithPages &d) {
        for (BookPage &p : d.pages) {
            if (p.id == pageId) {
                p = updated;
                return;
            }
        }
    });
}

QCoro::Task<> BooksStore::deletePage(QString bookId, QString pageId)
{
    QPointer<BooksStore> self(this);
    const quint64 generation = m_generation;
    try {
        co_await BooksAPI::deleteBookPage(bookId, pageId, client());
    } catch (const ApiError &e) {
        // A page the back end no longer has was deleted already (elsewhere, or by an earlier
        // try whose answer was lost): it goes here too.
        if (e.kind() != ApiError::Kind::Http || e.status() != 404)
            throw;
    }
    if (!self || generation != m_generation)
        co_return;
    editDetail(bookId, [&](BookWithPages &d) { d.pages.removeIf([&](const BookPage &p) { return p.id == pageId; }); });
    // The explicit qint64 lets std::max take the int 0 beside a 64-bit count. A count of 3 gives
    // 2, and both 0 and an unknown count give 0.
    editBook(bookId, [](Book &b) { b.pageCount = std::max<qint64>(0, b.pageCount.value_or(1) - 1); });
}

void BooksStore::reset()
{
    // The load numbers are not set back, so a load started later still has a number above
    // m_loadApplied.
    ++m_generation;
    setBooks({});
    setLoadFailed(false);
    // The ids are saved before the clear, so that each signal can name its book while detail()
    // already answers null for it.
    const QStringList dropped = m_details.keys();
    m_details.clear();
    for (const QString &id : dropped)
        Q_EMIT detailChanged(id);
    setLoaded(false);
}

void BooksStore::setBooks(QList<Book> books)
{
    if (books == m_books)
        return;
    m_books = std::move(books);
    Q_EMIT booksChanged();
}

void BooksStore::setLoadFailed(bool value, const Phrase &error)
{
    // The phrase is set before the signal, so a listener reads the right text. A repeated failure
    // replaces it without signalling.
    m_loadError = value ? error : Phrase();
    if (std::exchange(m_loadFailed, value) != value)
        Q_EMIT loadFailedChanged(value);
}

void BooksStore::setIsLoading(bool value)
{
    // std::exchange stores the new value first and signals only on a flip, so listeners that ask
    // isLoading() see the new state.
    if (std::exchange(m_isLoading, value) != value)
        Q_EMIT isLoadingChanged(value);
}

void BooksStore::setLoaded(bool value)
{
    if (std::exchange(m_loaded, value) != value)
        Q_EMIT loadedChanged(value);
}

} // namespace vesk::books
