#pragma once

#include "core/net/APIClient.h"
#include "wordcard/ui/Services.h"

#include <QWidget>

#include <functional>

namespace vesk {
class Drafts;
namespace words {
class WordsStore;
}
}
namespace vesk::platform {
class Speaker;
}

// What the card's sections need of the program: the word list (read, and reloaded after a
// change), the toast, the speaker (null: silent), the client (always given) and a way to show a
// sheet over the window.
namespace vesk::wordcard::ui {

struct SectionServices
{
    words::WordsStore *store = nullptr;
    Toaster toast;
    platform::Speaker *speaker = nullptr;
    APIClient *client = nullptr;
    // Shows `content` as a sheet over the window holding `from`; null: our own overlay sheet.
    std::function<void(QWidget *from, QWidget *content, std::function<void()> closed)> presentSheet;
    // Puts a text on the clipboard; null: the system clipboard.
    std::function<void(const QString &text)> copyText;
    // Where a note's or an origin's text waits when the session ends before it is saved; none:
    // not kept.
    Drafts *drafts = nullptr;

    APIClient &api() const
    {
        Q_ASSERT(client);
        return *client;
    }
    void show(QWidget *from, QWidget *content, std::function<void()> closed) const;
    void copy(const QString &text) const;
    void speak(const QString &text, const std::optional<QString> &language) const;
};

} // namespace vesk::wordcard::ui
