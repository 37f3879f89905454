#pragma once

#include "words/Word.h"

#include <QWidget>

#include <functional>

namespace vesk {
class WordsStore;
}
namespace vesk::ui {
class ToastCenter;
}

// The sheets the word screens open that belong to other parts of the application: the edit
// sheet, the add-word sheet and the training preferences. The application installs the real
// ones; until then small stand-ins are used. Each returns the content of a sheet, which the caller presents.
namespace vesk::words::ui {

struct Presenters
{
    std::function<QWidget *(QWidget *parent, const Word &word, WordsStore &store)> editWord;
    std::function<QWidget *(QWidget *parent, const QString &initialQuery)> addWord;
    std::function<QWidget *(QWidget *parent)> trainingPreferences;
};

// The process's presenters; missing entries fall back to the stand-ins.
Presenters &presenters();

// Error and info toasts. The application routes them to its toast centre; tests install
// their own sink.
using ToastSink = std::function<void(const QString &text, bool isError)>;
void setToastSink(ToastSink sink);
void showToast(const QString &text, bool isError);
// Routes the toasts to the application's toast centre (nothing once it is gone).
void useToastCenter(vesk::ui::ToastCenter *center);

// Speaking a word aloud; the application installs the speaker.
using SpeakSink = std::function<void(const QString &text, const QString &language)>;
void setSpeakSink(SpeakSink sink);
void speak(const QString &text, const QString &language);

QWidget *presentEditWord(QWidget *parent, const Word &word, WordsStore &store);
QWidget *presentAddWord(QWidget *parent, const QString &initialQuery);
QWidget *presentTrainingPreferences(QWidget *parent);

} // namespace vesk::words::ui
