#pragma once

#include "core/i18n/Phrase.h"
#include "words/Word.h"

#include <QWidget>

#include <functional>

namespace vesk {
namespace words {
class WordsStore;
}
}
namespace vesk::ui {
class ToastCenter;
}
namespace vesk::platform {
class Speaker;
}

// What the word screens are handed by the program: the toast centre, the speaker and the sheets
// they open that belong to other parts of the application.
namespace vesk::words::ui {

// The edit sheet, the add-word sheet and the training preferences, each returning the content of
// a sheet that the caller presents. The program gives every entry: presenting one that is
// missing is a programming error.
struct Presenters
{
    std::function<QWidget *(QWidget *parent, const Word &word, WordsStore &store)> editWord;
    std::function<QWidget *(QWidget *parent, const QString &initialQuery)> addWord;
    std::function<QWidget *(QWidget *parent)> trainingPreferences;

    QWidget *presentEditWord(QWidget *parent, const Word &word, WordsStore &store) const;
    QWidget *presentAddWord(QWidget *parent, const QString &initialQuery) const;
    QWidget *presentTrainingPreferences(QWidget *parent) const;
};

struct WordScreenServices
{
    vesk::ui::ToastCenter *toast = nullptr;  // null: outcomes are not shown
    platform::Speaker *speaker = nullptr;    // null: silent
    Presenters presenters;

    void showError(const Phrase &text) const;
    void speak(const QString &text, const QString &language) const;
};

} // namespace vesk::words::ui
