/*
 * Connects the word card's screens to the rest of the program. One function fills the word list's
 * editWord slot with a factory; the other gathers the store, toasts and site addresses into the
 * dependencies of a new WordLabView, which gets no parent here, so the caller has to take it over.
 */
#include "wordcard/Install.h"

#include "ui/Sheets.h"
#include "core/settings/Defaults.h"
#include "wordcard/WordFormView.h"
#include "wordcard/WordHelpSheet.h"
#include "wordcard/WordLabView.h"
#include "words/ui/Presenters.h"
#include "words/ui/Presenters.h"

#include <QPointer>

namespace vesk::wordcard {

void installWordCardScreens()
{
    words::ui::presenters().editWord = [](QWidget *parent, const Word &word, WordsStore &store) -> QWidget * {
        auto *sheet = new EditWordSheet(word, &store, &words::ui::showToast, {}, parent);
        // The callback is stored in the sheet it closes, so it holds a weak pointer that turns
        // null once the sheet is destroyed.
        QPointer<EditWordSheet> guarded(sheet);
        // Closing goes through whatever presents the sheet.
        sheet->setDismiss([guarded] {
            if (guarded)
                ui::dismiss(guarded);
        });
        return sheet;
    };
}

QWidget *makeWordScreen(const QString &term, WordsStore *store, std::optional<QString> note,
                        std::optional<QString> typedForm)
{
    WordLabDeps deps;
    deps.words = store;
    deps.toast = &words::ui::showToast;
    deps.sites = ExternalChatSites::fromDefaults(Defaults::shared());
    SectionServices services;
    services.store = store;
    services.toast = deps.toast;
    deps.parts = wordCardParts(std::move(services));
    return new WordLabView(term, std::move(note), std::move(typedForm), std::move(deps));
}

} // namespace vesk::wordcard
