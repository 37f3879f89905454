#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

// A screen of the Home tab's navigation: one book, or one page of a book in the reader.
namespace vesk::home {

struct BooksRoute
{
    enum class Kind { Book, Page };
    Kind kind = Kind::Book;
    QString bookId;
    QString pageId; // only for a page

    static BooksRoute book(QString id) { return {Kind::Book, std::move(id), {}}; }
    static BooksRoute page(QString bookId, QString pageId) { return {Kind::Page, std::move(bookId), std::move(pageId)}; }

    bool operator==(const BooksRoute &) const = default;
};

inline size_t qHash(const BooksRoute &route, size_t seed = 0)
{
    return qHashMulti(seed, int(route.kind), route.bookId, route.pageId);
}

} // namespace vesk::home

Q_DECLARE_METATYPE(vesk::home::BooksRoute)
