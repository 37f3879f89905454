/*
 * Connects the area's screens to what the rest of the program supplies. One function returns a
 * factory for edit sheets wired to a toaster and a way to close; the other gathers the services
 * into one struct and builds a term's screen from it.
 */
#include "wordcard/ui/Install.h"

#include "core/settings/Defaults.h"
#include "platform/Speech.h"
#include "ui/Sheets.h"
#include "wordcard/ui/WordFormView.h"
#include "wordcard/ui/WordHelpSheet.h"
#include "wordcard/ui/WordLabView.h"
#include "words/WordsStore.h"

#include <QPointer>

#include <functional>

namespace vesk::wordcard::ui {

std::function<QWidget *(QWidget *, const words::Word &, words::WordsStore &)> editWordPresenter(vesk::ui::ToastCenter *toast)
{
    return [toaster = toasterFor(toast)](QWidget *parent, const words::Word &word, words::WordsStore &store) -> QWidget * {
        auto *sheet = new EditWordSheet(word, &store, toaster, {}, parent);
        // The callback is handed to the very sheet it closes; the QPointer makes a call that comes
        // after the sheet is gone do nothing.
        QPointer<EditWordSheet> guarded(sheet);
        // Closing goes through whatever presents the sheet.
        sheet->setDismiss([guarded] {
            if (guarded)
                vesk::ui::dismiss(guarded);
        });
        return sheet;
    };
}

QWidget *makeWordScreen(const QString &term, words::WordsStore *store, APIClient &client, vesk::ui::ToastCenter *toast,
                        platform::Speaker *speaker, Drafts *drafts, const Defaults &defaults, std::optional<QString> note,
                        std::optional<QString> typedForm)
{
    WordLabDeps deps;
    deps.words = store;
    deps.client = &client;
    deps.toast = toasterFor(toast);
    deps.speaker = speaker;
    deps.drafts = drafts;
    // Without a speaker deps.speak stays empty, since the lambda would call through a null
    // pointer.
    if (speaker)
        deps.speak = [speaker](const QString &word) { speaker->speak(word, QStringLiteral("en")); };
    deps.sites = ExternalChatSites::fromDefaults(defaults);
    return new WordLabView(term, std::move(note), std::move(typedForm), std::move(deps));
}

} // namespace vesk::wordcard::ui
