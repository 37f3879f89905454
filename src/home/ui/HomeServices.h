#pragma once

#include "books/BookRecords.h"
#include "home/BooksRoute.h"

#include <QString>

#include <functional>

class QWidget;

namespace vesk {
class APIClient;
class AppSettings;
namespace auth {
class AuthStore;
}
namespace books {
class BooksStore;
}
namespace words {
class WordsStore;
}
namespace ui {
class RemoteImages;
}
} // namespace vesk

// What the Home tab is given: the stores it reads and the screens of other areas it opens.
namespace vesk::home::ui {

// Pointers, so that tests and tools fill the fields they have; `client` is always given.
struct HomeStores
{
    APIClient *client = nullptr; // the dashboard's statistics
    auth::AuthStore *auth = nullptr;
    AppSettings *settings = nullptr;
    words::WordsStore *words = nullptr;
    books::BooksStore *books = nullptr;
    vesk::ui::RemoteImages *images = nullptr; // loads the book covers; none: their letters only
};

// The screens of other areas the Home tab opens. Each returns the content of a sheet or a pushed
// screen. Every entry is given (the account and tutorials sheets either as openProfile and
// openTutorials or as profile and tutorials): opening one that is missing is a programming error.
struct HomePresenters
{
    using Dismiss = std::function<void()>;
    // The window's own account and tutorials sheets, when it keeps them (it reopens the account
    // sheet after a language switch); else the contents below are presented here.
    std::function<void()> openProfile;
    std::function<void()> openTutorials;
    std::function<QWidget *(Dismiss dismiss)> training; // full-size sheet
    std::function<QWidget *(Dismiss dismiss)> profile;
    std::function<QWidget *(Dismiss dismiss)> tutorials;
    // The create-book sheet; `created` is called with the new book (the sheet closes itself).
    std::function<QWidget *(Dismiss dismiss, std::function<void(const books::Book &)> created)> createBook;
    // One book's screen; `open` pushes a further screen (a page of the book) on the same stack.
    std::function<QWidget *(const QString &bookId, std::function<void(const BooksRoute &)> open)> book;
    std::function<QWidget *(const QString &bookId, const QString &pageId)> page;
};

} // namespace vesk::home::ui
