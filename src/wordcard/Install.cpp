#include "wordcard/Install.h"

#include "ui/Sheets.h"
#include "wordcard/WordFormView.h"
#include "words/ui/Kit.h"
#include "words/ui/Presenters.h"

#include <QPointer>

namespace vesk::wordcard {

void installWordCardScreens()
{
    words::ui::presenters().editWord = [](QWidget *parent, const Word &word, WordsStore &store) -> QWidget * {
        auto *sheet = new EditWordSheet(word, &store, &words::ui::showToast, {}, parent);
        QPointer<EditWordSheet> guarded(sheet);
        // Closing goes through whatever presents the sheet.
        sheet->setDismiss([guarded] {
            if (guarded)
                ui::dismiss(guarded);
        });
        return sheet;
    };
}

} // namespace vesk::wordcard
