#pragma once

#include "books/BooksStore.h"
#include "words/Word.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vesk::auth {
struct AuthUser;
}

// What the Home tab derives from the stores: the book to continue, its last cached page, the
// number of words due for review, the counts by learning status, the learner's name and the
// greeting of the hour. Plain functions over the stores' values, testable without a window.
namespace vesk::home {

// The book opened most recently among those with an opening date and at least one page; on
// equal dates the one earlier in the list. A date that doesn't parse counts as the distant past.
// -1 when no book qualifies.
int continueReadingIndex(const QList<books::Book> &books);
// The last page in the cached order of a book's pages (not the highest number); none when the
// book isn't cached or has no cached page.
std::optional<books::BookPage> lastCachedPage(const QHash<QString, books::BookWithPages> &details, const QString &bookId);

// Words with a translation that are new or being learned and are due: never reviewed (stage
// absent or 0), or with a review date at or before `now`.
int wordsToReviewCount(const QList<words::Word> &words, const QDateTime &now);

struct StatusCounts
{
    int toLearn = 0;
    int learning = 0;
    int learned = 0;
    int total = 1; // the bar's whole: the number of words, 1 for an empty list
    bool operator==(const StatusCounts &) const = default;
};
StatusCounts statusCounts(const QList<words::Word> &words);

// The name the learner is greeted with: the trimmed name, else the address before its first "@",
// else "".
QString displayName(const std::optional<auth::AuthUser> &user);

// "macHome.greetM" before noon, "macHome.greetA" until 18:00, "macHome.greetE" after.
QString greetingKey(int hour);

} // namespace vesk::home
