#pragma once

#include "words/Word.h"

#include <QWidget>

#include <functional>

namespace vesk {
class WordsStore;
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

QWidget *presentEditWord(QWidget *parent, const Word &word, WordsStore &store);
QWidget *presentAddWord(QWidget *parent, const QString &initialQuery);
QWidget *presentTrainingPreferences(QWidget *parent);

} // namespace vesk::words::ui
