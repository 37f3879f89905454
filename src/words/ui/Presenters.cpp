#include "words/ui/Presenters.h"

#include "core/i18n/Localization.h"
#include "platform/Speech.h"
#include "ui/PlaceholderScreen.h"
#include "ui/Toasts.h"

#include <optional>

namespace vesk::words::ui {
namespace {

QWidget *placeholder(const char *objectName, const char *titleKey, QWidget *parent)
{
    auto *screen = new vesk::ui::PlaceholderScreen(vesk::localized(QString::fromLatin1(titleKey)), {}, parent);
    screen->setObjectName(QString::fromLatin1(objectName));
    return screen;
}

} // namespace

QWidget *Presenters::presentEditWord(QWidget *parent, const Word &word, WordsStore &store) const
{
    return editWord ? editWord(parent, word, store) : placeholder("editWordSheet", "common.edit", parent);
}

QWidget *Presenters::presentAddWord(QWidget *parent, const QString &initialQuery) const
{
    if (addWord)
        return addWord(parent, initialQuery);
    QWidget *screen = placeholder("addWordSheet", "words.addWord", parent);
    screen->setProperty("initialQuery", initialQuery);
    return screen;
}

QWidget *Presenters::presentTrainingPreferences(QWidget *parent) const
{
    return trainingPreferences ? trainingPreferences(parent)
                               : placeholder("trainingPreferencesSheet", "training.preferences.sessionSize", parent);
}

void WordScreenServices::showError(const QString &text) const
{
    if (toast)
        toast->show(text, true);
}

void WordScreenServices::speak(const QString &text, const QString &language) const
{
    if (speaker && !text.isEmpty())
        speaker->speak(text, language.isEmpty() ? std::nullopt : std::optional<QString>(language));
}

} // namespace vesk::words::ui
