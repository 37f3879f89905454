#pragma once

#include "words/Word.h"

#include <QDialog>

#include <functional>

namespace vesk {
class WordsStore;
}

// The sheets the word screens open that belong to other parts of the application: the edit
// sheet, the add-word sheet and the training preferences. The application installs the real
// ones; until then small stand-ins are used. Each returns a sheet that is not yet shown.
namespace vesk::words::ui {

struct Presenters
{
    std::function<QDialog *(QWidget *parent, const Word &word, WordsStore &store)> editWord;
    std::function<QDialog *(QWidget *parent, const QString &initialQuery)> addWord;
    std::function<QDialog *(QWidget *parent)> trainingPreferences;
};

// The process's presenters; missing entries fall back to the stand-ins.
Presenters &presenters();

QDialog *presentEditWord(QWidget *parent, const Word &word, WordsStore &store);
QDialog *presentAddWord(QWidget *parent, const QString &initialQuery);
QDialog *presentTrainingPreferences(QWidget *parent);

} // namespace vesk::words::ui
