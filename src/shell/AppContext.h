#pragma once

// Every service the screens are handed in their constructors. The application object owns them;
// they outlive every screen.
namespace vesk {

namespace auth {
class AuthStore;
}
class APIClient;
class Drafts;
class Defaults;
class AppSettings;
namespace words {
class WordsStore;
class PracticeReporter;
}
namespace training {
class TrainingPrefsStore;
}
namespace books {
class BooksStore;
}
namespace ui {
class FoxReaction;
class RemoteImages;
class ToastCenter;
}
namespace wordcard {
class WordCardCache;
}
namespace platform {
class Speaker;
class Feedback;
class TextRecognizer;
class ModuleLoader;
}

struct AppContext
{
    APIClient *client = nullptr; // every back-end call goes through it
    auth::AuthStore *auth = nullptr;
    Drafts *drafts = nullptr; // texts kept through an ended session, for every editor
    AppSettings *settings = nullptr;
    Defaults *defaults = nullptr; // the user defaults, and what the sentence tools keep in them
    words::WordsStore *words = nullptr;
    vesk::ui::ToastCenter *toast = nullptr;
    training::TrainingPrefsStore *training = nullptr;
    words::PracticeReporter *practice = nullptr; // every practice answer is reported through it
    books::BooksStore *books = nullptr;
    platform::Speaker *speaker = nullptr;
    platform::Feedback *feedback = nullptr; // the answer cue of the practice screens
    const platform::TextRecognizer *textRecognizer = nullptr; // reads photographed pages and covers
    const platform::ModuleLoader *modules = nullptr; // what is loaded at first use (web pages, camera)
    vesk::ui::FoxReaction *fox = nullptr; // the coach fox's reaction on every practice screen
    wordcard::WordCardCache *cards = nullptr; // the word cards training prepares and keeps
    vesk::ui::RemoteImages *images = nullptr; // book covers and page photos
};

} // namespace vesk
