#pragma once

// The six shared objects every screen is given in its constructor. They are owned by the
// application object and outlive every screen.
namespace vesk {

class AuthStore;
class AppSettings;
class WordsStore;
class ToastCenter;
class TrainingPrefsStore;
class BooksStore;

struct AppContext
{
    AuthStore *auth = nullptr;
    AppSettings *settings = nullptr;
    WordsStore *words = nullptr;
    ToastCenter *toast = nullptr;
    TrainingPrefsStore *training = nullptr;
    BooksStore *books = nullptr;
};

} // namespace vesk
