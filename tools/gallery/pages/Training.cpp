// Gallery pages of the training screens, in English and in Russian.
#include "../Gallery.h"

#include "core/Shared.h"
#include "core/i18n/Localization.h"
#include "core/settings/Defaults.h"
#include "training/TrainingPrefsStore.h"
#include "training/ui/ChoiceStepView.h"
#include "training/ui/MatchStepView.h"
#include "training/ui/RecallStepView.h"
#include "training/ui/SessionScreens.h"
#include "training/ui/TrainingPreferencesSheet.h"
#include "training/ui/TrainingView.h"
#include "ui/fox/FoxReaction.h"
#include "ui/Sheets.h"

#include <QDir>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vesk::gallery {
namespace {

// The interface texts in `lang`, installed for the pages that need them.
void useLanguage(AppLang lang)
{
    // Static, because setShared is handed only the address: the object has to outlive this call
    // and serve each page built later.
    static Localization texts;
    // An instance that is already installed is kept, and then only its language changes. Without
    // the check a second call would install this one over it.
    if (!SharedSlot<Localization>::installed())
        Localization::setShared(&texts);
    // The choice is global, so it stays in force for later pages until the next call. A builder
    // that needs other texts has to switch before it creates its widgets.
    Localization::shared().setCurrentLang(lang);
}

// Gives the preferences sheet a store of its own, kept in a file in the temp directory. Both
// statics are built on the first call, `defaults` first because the store is constructed from it;
// at exit they go in reverse order, so the store never outlives what it was built on.
training::TrainingPrefsStore &prefsStore()
{
    static Defaults defaults(QDir::temp().filePath(QStringLiteral("vesk-gallery-training.json")));
    static training::TrainingPrefsStore store(defaults);
    // Written on each call, not just the first, so whatever the file or an earlier sheet left
    // behind is replaced and the page starts from the same choice: twenty words, idioms and
    // phrasal verbs.
    store.setPrefs({training::SessionSize::N20, {words::WordType::Idiom, words::WordType::PhrasalVerb}});
    return store;
}

// A window-sized backdrop with the sheet presented over it.
QWidget *presented(QWidget *content)
{
    // Created without a parent, so whoever receives the returned pointer has to own it.
    auto *window = new QWidget();
    window->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Canvas());
    // Comes after the canvas is in the layout, so the window already has its backdrop when the
    // sheet arrives.
    vesk::ui::Sheet::present(window, content);
    return window;
}

// Builds the least a step needs of a word. Fields not set here keep their defaults, and the
// translation language is always "ru", so the translations passed in are Russian. Steps refer to
// words by `id`, which must therefore differ within one step.
words::Word word(const QString &id, const QString &english, const QString &translation, const QString &example = {})
{
    words::Word w;
    w.id = id;
    w.word = english;
    w.translation = translation;
    w.translatedTo = QStringLiteral("ru");
    // A missing example leaves the field untouched, which keeps "no example" apart from an example
    // with empty text.
    if (!example.isEmpty())
        w.example = example;
    return w;
}

// Hands out pointers to two function statics, so the services stay valid for as long as a view may
// use them, and all the steps share the same pair.
training::ui::StepServices stepServices()
{
    // The mood callback does nothing: no fox is drawn beside these steps, yet the services still
    // get a real object to point at.
    static vesk::ui::FoxReaction fox([](vesk::FoxMood) {});
    // The fixed seed gives the same sequence in each run. The generator's state carries on from
    // step to step, however, so what one page draws can depend on which pages were built before
    // it.
    static QRandomGenerator random(7);
    training::ui::StepServices s;
    s.fox = &fox;
    s.random = &random;
    return s;
}

// A screen of the session on the session's background.
QWidget *onTrainingBackground(QWidget *content)
{
    // Adding the content to the page's layout also makes it a child of the page, so deleting the
    // page deletes both.
    auto *page = new training::ui::TrainingBackground();
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    return page;
}

// A step under its top bar, as the session shows it.
QWidget *stepPage(QWidget *step, int index, int total, const QString &label, bool paused = false)
{
    auto *page = new training::ui::TrainingBackground();
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new training::ui::TrainingTopBar;
    bar->setStep(index, total, label);
    column->addWidget(bar);
    // Stretch 1 gives the step all the height left under the bar, which has no stretch of its own.
    column->addWidget(step, 1);
    if (paused) {
        // The overlay is a child of the page but not in its layout, so nothing sizes it. The
        // geometry is set by hand and has to match the 820 by 760 used in addSessionPages; raise()
        // then puts it above the bar and the step.
        auto *overlay = new training::ui::PauseOverlay(page);
        overlay->setGeometry(0, 0, 820, 760);
        overlay->raise();
    }
    return page;
}

// Each entry is a name, a size and a builder, so no widget exists until its builder runs. The
// views are brought to the wanted state through their rules objects, without simulated clicks.
void addSessionPages(Registry &registry)
{
    const QSize size(820, 760);
    registry.add({QStringLiteral("training-choice"), size, [] {
                      useLanguage(AppLang::en);
                      auto *view = new training::ui::ChoiceStepView(
                          training::TrainingStep::choice(word("1", "serendipity", "счастливая случайность"),
                                                         {"уютный", "счастливая случайность", "гипотеза", "однако"},
                                                         "счастливая случайность"),
                          stepServices());
                      // Picks a wrong option on purpose: the correct one is "счастливая
                      // случайность", so the page shows a mistaken answer.
                      view->rules().pick(QStringLiteral("гипотеза"));
                      return stepPage(view, 5, 12, QStringLiteral("Choose"));
                  }});
    registry.add({QStringLiteral("training-match"), size, [] {
                      auto *view = new training::ui::MatchStepView(
                          training::TrainingStep::match({word("a", "take off", "взлетать"), word("b", "break the ice", "растопить лёд"),
                                                         word("c", "strong coffee", "крепкий кофе"), word("d", "meadow", "луг")},
                                                        {"a", "b", "c"}),
                          stepServices());
                      // Both sides of "a" are picked, which completes one pair. Then only the left
                      // side of "b" is picked, so the page shows a finished pair and a half-made
                      // one together.
                      view->rules().pickLeft("a");
                      view->rules().pickRight("a");
                      view->rules().pickLeft("b");
                      return stepPage(view, 0, 12, QStringLiteral("Match"));
                  }});
    registry.add({QStringLiteral("training-recall-tips"), size, [] {
                      auto *view = new training::ui::RecallStepView(
                          training::TrainingStep::recall(word("1", "resilient", "стойкий, жизнестойкий", "Children are remarkably resilient."),
                                                         training::RecallDirection::ToEnglish),
                          stepServices());
                      // Two tips are used before any answer is given. The text is then only typed,
                      // never checked, so "resistant" stands as an open attempt at "resilient".
                      view->rules().useTip();
                      view->rules().useTip();
                      view->field()->setText(QStringLiteral("resistant"));
                      return stepPage(view, 9, 12, QStringLiteral("Write in English"));
                  }});
    registry.add({QStringLiteral("training-recall-answered"), size, [] {
                      auto *view = new training::ui::RecallStepView(
                          training::TrainingStep::recall(word("1", "house", "1) дом, здание; 2) жильё (устар.)"),
                                                         training::RecallDirection::ToNative),
                          stepServices());
                      view->field()->setText(QStringLiteral("здание"));
                      // Filling the field does not submit it, so the same text is passed to
                      // check() separately; keep the two strings equal. "здание" is just one part
                      // of the first numbered sense in the translation.
                      view->rules().check(QStringLiteral("здание"));
                      // Set by hand, as no session runs behind this page to work out a gain.
                      view->setGain(8);
                      return stepPage(view, 7, 12, QStringLiteral("Translate to RU"));
                  }});
    registry.add({QStringLiteral("training-pause"), size, [] {
                      auto *view = new training::ui::ChoiceStepView(
                          training::TrainingStep::choice(word("1", "cozy", "уютный"), {"уютный", "гипотеза"}, "уютный"), stepServices());
                      return stepPage(view, 3, 12, QStringLiteral("Choose"), true);
                  }});
    registry.add({QStringLiteral("training-summary"), size, [] {
                      auto *view = new training::ui::SessionCompleteView();
                      training::SessionStats s;
                      // The counts agree with each other and with the other pages: 9 correct, 2
                      // wrong and 1 skipped make the 12 steps shown in the top bars. The best
                      // streak of 5 also fits within the 9 correct answers.
                      s.correct = 9;
                      s.wrong = 2;
                      s.skipped = 1;
                      s.bestStreak = 5;
                      s.totalGain = 64;
                      s.mastered = 1;
                      s.scheduled = 3;
                      s.promoted = 2;
                      view->setStats(s);
                      return onTrainingBackground(view);
                  }});
    registry.add({QStringLiteral("training-preparing"), size, [] {
                      auto *view = new training::ui::PreparingView();
                      view->setProgress(4, 10);
                      return onTrainingBackground(view);
                  }});
}

void addPages(Registry &registry)
{
    addSessionPages(registry);
    for (const AppLang lang : {AppLang::en, AppLang::ru}) {
        const QString suffix = lang == AppLang::en ? QString() : QStringLiteral("-ru");
        // `lang` is captured by value because the builder outlives the loop iteration. The loop
        // registers "training-preferences" for English and "training-preferences-ru" for Russian.
        registry.add({QStringLiteral("training-preferences") + suffix, QSize(1100, 760), [lang] {
                          useLanguage(lang);
                          QWidget *page = presented(new training::ui::TrainingPreferencesSheet(prefsStore()));
                          // English is put back once the sheet has been built, because most
                          // session pages do not choose a language themselves and would otherwise
                          // come out in Russian.
                          useLanguage(AppLang::en);
                          return page;
                      }});
    }
}

} // namespace

VESK_GALLERY_PAGES(addPages)

} // namespace vesk::gallery
