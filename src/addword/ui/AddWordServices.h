#pragma once

namespace vesk {
class APIClient;
class Defaults;
class Drafts;
namespace words {
class WordsStore;
}
namespace books {
class BooksStore;
}
namespace ui {
class ToastCenter;
}
namespace platform {
class Speaker;
}
} // namespace vesk

namespace vesk::addword::ui {

// What the add-word sheet is given. Pointers, so that a caller fills the fields it has.
struct AddWordServices
{
    APIClient *client = nullptr; // the search, the suggestions and the saving; always given
    words::WordsStore *words = nullptr;
    books::BooksStore *books = nullptr;       // null: no book row
    vesk::ui::ToastCenter *toast = nullptr;
    platform::Speaker *speaker = nullptr;
    Drafts *drafts = nullptr; // the word screen's note texts kept through an ended session
    const Defaults *defaults = nullptr; // the word screen's outside chat sites; always given
};

} // namespace vesk::addword::ui
