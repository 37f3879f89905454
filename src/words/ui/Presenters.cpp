/*
 * Hands each sheet request to the function the program stored for it, and passes errors and speech
 * to services that may be null, in which case nothing happens.
 */
#include "words/ui/Presenters.h"

#include "platform/Speech.h"
#include "ui/Toasts.h"

#include <optional>

namespace vesk::words::ui {

QWidget *Presenters::presentEditWord(QWidget *parent, const Word &word, WordsStore &store) const
{
    Q_ASSERT(editWord);
    return editWord(parent, word, store);
}

QWidget *Presenters::presentAddWord(QWidget *parent, const QString &initialQuery) const
{
    Q_ASSERT(addWord);
    return addWord(parent, initialQuery);
}

QWidget *Presenters::presentTrainingPreferences(QWidget *parent) const
{
    Q_ASSERT(trainingPreferences);
    return trainingPreferences(parent);
}

void WordScreenServices::showError(const Phrase &text) const
{
    if (toast)
        toast->show(text, true);
}

void WordScreenServices::speak(const QString &text, const QString &language) const
{
    // An empty language becomes nullopt, so the speaker can tell "none given" from a real code.
    if (speaker && !text.isEmpty())
        speaker->speak(text, language.isEmpty() ? std::nullopt : std::optional<QString>(language));
}

} // namespace vesk::words::ui
