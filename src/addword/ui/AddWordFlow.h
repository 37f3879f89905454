#pragma once

#include "addword/AddWordRoute.h"
#include "ui/Sheets.h"

namespace vesk {
class Drafts;
class Defaults;
namespace words {
class WordsStore;
}
namespace books {
class BooksStore;
}
}
namespace vesk::ui {
class ToastCenter;
}
namespace vesk::platform {
class Speaker;
}

// The add-word sheet's content: a navigation stack whose root is the search screen and whose
// pushed pages are the screens of the words it saved, each under a header whose back button
// pops only it. Every presentation builds a new flow.
namespace vesk::addword::ui {

class AddWordSearchView;

struct AddWordServices
{
    words::WordsStore *words = nullptr;
    books::BooksStore *books = nullptr;       // null: no book row
    vesk::ui::ToastCenter *toast = nullptr;
    platform::Speaker *speaker = nullptr;
    Drafts *drafts = nullptr; // the word screen's note texts kept through an ended session
    const Defaults *defaults = nullptr; // the word screen's outside chat sites; always given
};

class AddWordFlow : public vesk::ui::NavStack
{
    Q_OBJECT
public:
    AddWordFlow(AddWordServices services, const QString &initialQuery, QWidget *parent = nullptr);
    AddWordSearchView *searchView() const { return m_search; }
    QList<AddWordRoute> path() const { return m_path; }
    void open(const AddWordRoute &route);

private:
    AddWordServices m_services;
    AddWordSearchView *m_search;
    QList<AddWordRoute> m_path;
};

} // namespace vesk::addword::ui
