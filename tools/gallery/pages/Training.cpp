// Gallery pages of the training screens, in English and in Russian.
#include "../Gallery.h"

#include "core/Shared.h"
#include "core/i18n/Localization.h"
#include "core/settings/Defaults.h"
#include "training/TrainingPrefsStore.h"
#include "training/ui/TrainingPreferencesSheet.h"
#include "ui/Sheets.h"

#include <QDir>
#include <QVBoxLayout>

namespace vesk::gallery {
namespace {

// The interface texts in `lang`, installed for the pages that need them.
void useLanguage(AppLang lang)
{
    static Localization texts;
    if (!SharedSlot<Localization>::installed())
        Localization::setShared(&texts);
    Localization::shared().setCurrentLang(lang);
}

TrainingPrefsStore &prefsStore()
{
    static Defaults defaults(QDir::temp().filePath(QStringLiteral("vesk-gallery-training.json")));
    static TrainingPrefsStore store(defaults);
    store.setPrefs({training::SessionSize::N20, {WordType::Idiom, WordType::PhrasalVerb}});
    return store;
}

// A window-sized backdrop with the sheet presented over it.
QWidget *presented(QWidget *content)
{
    auto *window = new QWidget();
    window->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Canvas());
    vesk::ui::Sheet::present(window, content);
    return window;
}

void addPages(Registry &registry)
{
    for (const AppLang lang : {AppLang::en, AppLang::ru}) {
        const QString suffix = lang == AppLang::en ? QString() : QStringLiteral("-ru");
        registry.add({QStringLiteral("training-preferences") + suffix, QSize(1100, 760), [lang] {
                          useLanguage(lang);
                          QWidget *page = presented(new training::ui::TrainingPreferencesSheet(prefsStore()));
                          useLanguage(AppLang::en);
                          return page;
                      }});
    }
}

} // namespace

VESK_GALLERY_PAGES(addPages)

} // namespace vesk::gallery
