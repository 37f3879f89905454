#pragma once

#include "sentences/SentenceTargets.h"

#include <QString>

#include <functional>

class QWidget;

namespace vesk {
class APIClient;
class AppSettings;
class Drafts;
class Defaults;
namespace words {
class WordsStore;
}
namespace ui {
class RemoteImages;
class ToastCenter;
}
namespace platform {
class Speaker;
}
namespace books {
class BooksStore;
}
} // namespace vesk

// What the page reader and its panels are given: the stores, the toasts, the client their
// calls go through, and the sentence tools that the reader shows for a sentence.
namespace vesk::reader::ui {

// The four things a peek bar reports back to the reader.
struct PeekActions
{
    std::function<void()> onAsk;        // the learner asks the AI about the sentence
    std::function<void()> onWord;       // the learner wants the bar's word looked up
    std::function<void()> onClose;      // the bar is closed
    std::function<void()> onTranslated; // the sentence's translation was shown
};

struct ReaderServices
{
    books::BooksStore *books = nullptr;
    words::WordsStore *words = nullptr;
    AppSettings *settings = nullptr;
    vesk::ui::ToastCenter *toast = nullptr;
    platform::Speaker *speaker = nullptr; // the word screen's voice
    APIClient *client = nullptr;          // always given (a pointer, as the services are filled one by one)
    // Where a page's correction (and a word note's text) waits when the session ends before it
    // is saved; none: such a text is not kept.
    Drafts *drafts = nullptr;
    vesk::ui::RemoteImages *images = nullptr; // loads the page photos
    // The user defaults: the by-sentence switch and the sentences already visited; always given.
    Defaults *defaults = nullptr;

    // The sentence tools. The bar sits in the reader's side panel; the sheet is the content of a
    // standard sheet the reader presents. Without a bar a sentence's translate icon opens nothing
    // in the panel; without a sheet, asking about a sentence opens nothing.
    std::function<QWidget *(const sentences::PeekTarget &target, PeekActions actions)> peekBar;
    std::function<QWidget *(const sentences::SentenceTarget &target)> sentenceSheet;

    APIClient &apiClient() const;
};

} // namespace vesk::reader::ui
