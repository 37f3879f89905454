#include "words/ui/Presenters.h"

#include "core/i18n/Localization.h"
#include "core/net/APIError.h"
#include "words/WordsStore.h"
#include "ui/Buttons.h"
#include "ui/SheetPage.h"
#include "ui/Toasts.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vesk::words::ui {

using vesk::ui::SheetPage;

namespace {

ToastSink &toastSink()
{
    static ToastSink sink;
    return sink;
}
SpeakSink &speakSink()
{
    static SpeakSink sink;
    return sink;
}

QLineEdit *field(const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setFont(vesk::ui::systemFont(14));
    edit->setMinimumHeight(32);
    return edit;
}

// Stand-in: word and translation of a saved word, saved with a PUT through the store.
QWidget *editStandIn(QWidget *parent, const Word &word, WordsStore &store)
{
    auto *sheet = new SheetPage(parent);
    sheet->setObjectName(QStringLiteral("editWordSheet"));
    sheet->setSheetTitle(vesk::localized(QStringLiteral("common.edit")));
    auto *form = new QFormLayout;
    form->setContentsMargins(24, 16, 24, 16);
    auto *wordEdit = field(word.word);
    auto *translationEdit = field(word.translation);
    form->addRow(vesk::localized(QStringLiteral("words.word")), wordEdit);
    form->addRow(vesk::localized(QStringLiteral("words.translation")), translationEdit);
    sheet->content()->addLayout(form);
    sheet->content()->addStretch(1);
    auto *save = new vesk::ui::LinkButton(vesk::localized(QStringLiteral("common.save")), vesk::ui::systemFont(13, QFont::Bold), sheet);
    save->setProminent(true);
    sheet->toolbar()->addStretch(1);
    sheet->toolbar()->addWidget(save);
    QPointer<WordsStore> storePtr(&store);
    const QString id = word.id;
    QObject::connect(save, &QAbstractButton::clicked, sheet, [=]() -> void {
        if (!storePtr)
            return;
        WordWriteBody body;
        body.word = wordEdit->text();
        body.translation = translationEdit->text();
        save->setEnabled(false);
        [](QPointer<WordsStore> s, QString wordId, WordWriteBody b, QPointer<SheetPage> dialog,
           QPointer<QAbstractButton> button) -> QCoro::Task<> {
            try {
                co_await s->update(std::move(wordId), std::move(b));
                if (dialog)
                    dialog->dismiss();
            } catch (const std::exception &e) {
                showToast(describe(e), true);
                if (button)
                    button->setEnabled(true);
            }
        }(storePtr, id, body, sheet, save);
    });
    return sheet;
}

// Stand-in: the text the add-word sheet starts its search with.
QWidget *addStandIn(QWidget *parent, const QString &initialQuery)
{
    auto *sheet = new SheetPage(parent);
    sheet->setObjectName(QStringLiteral("addWordSheet"));
    sheet->setProperty("initialQuery", initialQuery);
    sheet->setSheetTitle(vesk::localized(QStringLiteral("words.addWord")));
    auto *edit = field(initialQuery);
    auto *box = new QVBoxLayout;
    box->setContentsMargins(24, 16, 24, 16);
    box->addWidget(edit);
    box->addStretch(1);
    sheet->content()->addLayout(box, 1);
    return sheet;
}

QWidget *prefsStandIn(QWidget *parent)
{
    auto *sheet = new SheetPage(parent);
    sheet->setObjectName(QStringLiteral("trainingPreferencesSheet"));
    sheet->setSheetTitle(vesk::localized(QStringLiteral("training.preferences.sessionSize")));
    sheet->content()->addStretch(1);
    return sheet;
}

} // namespace

void setToastSink(ToastSink sink) { toastSink() = std::move(sink); }
void showToast(const QString &text, bool isError)
{
    if (toastSink())
        toastSink()(text, isError);
}
void useToastCenter(vesk::ui::ToastCenter *center)
{
    QPointer<vesk::ui::ToastCenter> guard(center);
    setToastSink([guard](const QString &text, bool isError) {
        if (guard)
            guard->show(text, isError);
    });
}
void setSpeakSink(SpeakSink sink) { speakSink() = std::move(sink); }
void speak(const QString &text, const QString &language)
{
    if (!text.isEmpty() && speakSink())
        speakSink()(text, language);
}

Presenters &presenters()
{
    static Presenters p;
    return p;
}

QWidget *presentEditWord(QWidget *parent, const Word &word, WordsStore &store)
{
    return presenters().editWord ? presenters().editWord(parent, word, store) : editStandIn(parent, word, store);
}

QWidget *presentAddWord(QWidget *parent, const QString &initialQuery)
{
    return presenters().addWord ? presenters().addWord(parent, initialQuery) : addStandIn(parent, initialQuery);
}

QWidget *presentTrainingPreferences(QWidget *parent)
{
    return presenters().trainingPreferences ? presenters().trainingPreferences(parent) : prefsStandIn(parent);
}

} // namespace vesk::words::ui
