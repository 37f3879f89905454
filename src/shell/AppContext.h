#pragma once

// The shared objects every screen is given in its constructor (the six stores, the kept drafts, the speaker, the
// answer cue and the text recogniser). They are owned by the application object and outlive
// every screen.
namespace vesk {

class Drafts;
class AppSettings;
class WordsStore;
class TrainingPrefsStore;
class PracticeReporter;
namespace auth {
class AuthStore;
}
namespace books {
class BooksStore;
}
namespace ui {
class ToastCenter;
}
namespace platform {
class Speaker;
class Feedback;
class TextRecognizer;
class ModuleLoader;
}

struct AppContext
{
    auth::AuthStore *auth = nullptr;
    Drafts *drafts = nullptr; // texts kept through an ended session, for every editor
    AppSettings *settings = nullptr;
    WordsStore *words = nullptr;
    ui::ToastCenter *toast = nullptr;
    TrainingPrefsStore *training = nullptr;
    PracticeReporter *practice = nullptr; // every practice answer is reported through it
    books::BooksStore *books = nullptr;
    platform::Speaker *speaker = nullptr;
    platform::Feedback *feedback = nullptr; // the answer cue of the practice screens
    const platform::TextRecognizer *textRecognizer = nullptr; // reads photographed pages and covers
    const platform::ModuleLoader *modules = nullptr; // what is loaded at first use (web pages, camera)
};

} // namespace vesk
