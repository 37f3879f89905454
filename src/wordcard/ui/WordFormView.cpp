/*
 * Keeps five text fields, one WordFormValues copy and a strip of origin chips in step, and lets a
 * sheet save the result. Typing comes in through readFields and outside writes through setValues;
 * both store the values, call refresh and emit valuesChanged only when something differs.
 * EditWordSheet fills the form from the store's copy of the word, remembers that filling in
 * m_filled, and on submit hands it and the current values to editBody within the store's update.
 * The saving flag lives twice, in the sheet to refuse a second save and in the form to disable its
 * button.
 */
#include "wordcard/ui/WordFormView.h"

#include "core/i18n/Localization.h"
#include "core/net/FailureText.h"
#include "ui/CapsuleChip.h"
#include "ui/CardSection.h"
#include "ui/FilterChip.h"
#include "ui/FlowLayout.h"
#include "ui/GrowingTextField.h"
#include "ui/Labels.h"
#include "ui/Panel.h"
#include "ui/Spinner.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"
#include "words/WordsStore.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vesk::wordcard::ui {

using vesk::ui::Panel;
using vesk::ui::GrowingTextField;
using vesk::ui::CapsuleChip;
using vesk::ui::followTheme;
using vesk::ui::fillBackground;
using vesk::ui::label;

using vesk::ui::ColorToken;
using vesk::ui::Theme;

namespace {

// Takes a plain QWidget so that one-line and multi-line fields share it. The colours are set in a
// callback handed to followTheme, as the Theme values are read at the moment it runs.
void styleField(QWidget *field)
{
    field->setFont(vesk::ui::systemFont(16));
    followTheme(field, [field] {
        QPalette p = field->palette();
        p.setColor(QPalette::Text, Theme::textPrimary());
        p.setColor(QPalette::PlaceholderText, Theme::textSecondary());
        // The transparent base lets the card's own surface show behind the text.
        p.setColor(QPalette::Base, Qt::transparent);
        field->setPalette(p);
    });
}

// Made without a parent; the layout of the row it is put into adopts it. The same goes for
// growingField.
QLineEdit *lineField(const QString &placeholderKey)
{
    auto *edit = new QLineEdit;
    edit->setFrame(false);
    edit->setPlaceholderText(localized(placeholderKey));
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // Line up with the multi-line fields, which have no inner margin.
    edit->setTextMargins(-2, 0, 0, 0);
    styleField(edit);
    return edit;
}

QTextEdit *growingField(const QString &placeholderKey)
{
    auto *edit = new GrowingTextField(12, nullptr, 16);
    edit->setPlaceholderText(localized(placeholderKey));
    styleField(edit);
    return edit;
}

// One row of a card: the upper-case label and, 6 below, its field.
QWidget *row(const QString &labelKey, QWidget *field)
{
    auto *r = new QWidget;
    auto *v = new QVBoxLayout(r);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(6);
    // Upper-casing comes after the lookup, since the key itself must reach localized unchanged.
    v->addWidget(label(localized(labelKey).toUpper(), 11, QFont::DemiBold, ColorToken::TextSecondary));
    v->addWidget(field);
    return r;
}

} // namespace

// Builds the widgets first and connects them last: rebuildChips and refresh, called at the end,
// read m_chips, m_chipsBox, m_submit and m_banner, which must exist by then. With a null store
// nothing is connected and no chips appear.
WordFormView::WordFormView(QString title, QString submitLabel, words::WordsStore *store, std::function<void()> onSubmit,
                           std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_submitLabel(std::move(submitLabel))
    , m_store(store)
    , m_onSubmit(std::move(onSubmit))
    , m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("WordFormView"));
    fillBackground(this, ColorToken::Background);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The title and the submit button (the cancel control is the sheet's own close button).
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(20, 12, 56, 8);
    bar->addWidget(label(title, 17, QFont::DemiBold, ColorToken::TextPrimary), 1);
    auto *submit = new CapsuleChip(m_submitLabel, true, this);
    submit->setFont(vesk::ui::systemFont(14, QFont::DemiBold));
    submit->setObjectName(QStringLiteral("submit"));
    // submitEnabled is asked again at the press, so the callback runs only for values that pass
    // canSubmit, and not during a save or while the AI fills the fields.
    connect(submit, &QAbstractButton::clicked, this, [this] {
        if (submitEnabled() && m_onSubmit)
            m_onSubmit();
    });
    m_submit = submit;
    bar->addWidget(m_submit);
    outer->addLayout(bar);

    auto *scroll = new QScrollArea(this);
    // Tab goes to the controls inside, never to the scrolling frame itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(14);

    auto *banner = new Panel(ColorToken::AccentSoft, 12, content);
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(12, 12, 12, 12);
    bannerRow->setSpacing(8);
    bannerRow->addWidget(new vesk::ui::Spinner(banner, 14));
    bannerRow->addWidget(label(QStringLiteral("AI is filling the fields…"), 13, QFont::DemiBold, ColorToken::Accent), 1);
    // Hidden until refresh sees m_aiLoading; a hidden widget takes no room in the column.
    banner->setVisible(false);
    m_banner = banner;
    column->addWidget(banner);

    m_word = lineField(QStringLiteral("words.wordPlaceholder"));
    m_translation = growingField(QStringLiteral("words.translationPlaceholder"));
    m_transcription = lineField(QStringLiteral("words.transcriptionPlaceholder"));
    m_example = growingField(QStringLiteral("words.examplePlaceholder"));
    m_origin = growingField(QStringLiteral("words.originPlaceholder"));

    auto *fields = new Panel(ColorToken::Surface, 16, content);
    auto *fieldRows = new QVBoxLayout(fields);
    fieldRows->setContentsMargins(0, 0, 0, 0);
    fieldRows->setSpacing(0);
    fieldRows->addWidget(row(QStringLiteral("words.word"), m_word));
    fieldRows->addWidget(new vesk::ui::CardDivider(fields));
    fieldRows->addWidget(row(QStringLiteral("words.translation"), m_translation));
    fieldRows->addWidget(new vesk::ui::CardDivider(fields));
    fieldRows->addWidget(row(QStringLiteral("words.transcription"), m_transcription));
    fieldRows->addWidget(new vesk::ui::CardDivider(fields));
    fieldRows->addWidget(row(QStringLiteral("words.example"), m_example));
    column->addWidget(fields);

    auto *originBlock = new QVBoxLayout;
    originBlock->setSpacing(8);
    auto *originCard = new Panel(ColorToken::Surface, 16, content);
    auto *originRows = new QVBoxLayout(originCard);
    originRows->setContentsMargins(0, 0, 0, 0);
    originRows->addWidget(row(QStringLiteral("words.origin"), m_origin));
    originBlock->addWidget(originCard);
    // The chips have a box of their own so that rebuildChips can hide the whole strip when there
    // are no suggestions.
    m_chipsBox = new QWidget(content);
    m_chipsBox->setObjectName(QStringLiteral("originChips"));
    m_chips = new vesk::ui::FlowLayout(8, m_chipsBox);
    originBlock->addWidget(m_chipsBox);
    originBlock->addWidget(label(localized(QStringLiteral("words.originHint")), 12, QFont::Normal, ColorToken::TextSecondary));
    column->addLayout(originBlock);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // All five fields lead to the same handler, which reads the whole form each time, so none
    // needs code of its own.
    for (QLineEdit *edit : {m_word, m_transcription})
        connect(edit, &QLineEdit::textChanged, this, &WordFormView::readFields);
    for (QTextEdit *edit : {m_translation, m_example, m_origin})
        connect(edit, &QTextEdit::textChanged, this, &WordFormView::readFields);
    if (m_store)
        connect(m_store, &words::WordsStore::wordsChanged, this, &WordFormView::rebuildChips);
    rebuildChips();
    refresh();
}

// Puts values from outside into the fields. Each setText or setPlainText fires textChanged, and
// readFields would then see and emit a half-written form, say the new word with the old
// translation. m_writing holds it off until all five are in; after that comes one refresh and at
// most one signal.
void WordFormView::setValues(const WordFormValues &values)
{
    m_writing = true;
    // A field whose text is already right is left alone, since setting it again would move the
    // cursor and drop the undo history.
    if (m_word->text() != values.word)
        m_word->setText(values.word);
    if (m_translation->toPlainText() != values.translation)
        m_translation->setPlainText(values.translation);
    if (m_transcription->text() != values.transcription)
        m_transcription->setText(values.transcription);
    if (m_example->toPlainText() != values.example)
        m_example->setPlainText(values.example);
    if (m_origin->toPlainText() != values.origin)
        m_origin->setPlainText(values.origin);
    m_writing = false;
    // Compared before m_values is overwritten; afterwards the two would be equal in every case.
    const bool changed = m_values != values;
    m_values = values;
    refresh();
    if (changed)
        Q_EMIT valuesChanged(m_values);
}

// Takes the learner's edit into m_values. QTextEdit also sends textChanged for formatting alone,
// and the equality test keeps that from passing as a new value.
void WordFormView::readFields()
{
    if (m_writing)
        return;
    // The braces fill the struct by position: word, translation, transcription, example, origin.
    WordFormValues v{m_word->text(), m_translation->toPlainText(), m_transcription->text(), m_example->toPlainText(),
                     m_origin->toPlainText()};
    if (v == m_values)
        return;
    // Stored before refresh, which reads m_values for the button and the chips; the signal goes
    // last, so listeners find the form already up to date.
    m_values = std::move(v);
    refresh();
    Q_EMIT valuesChanged(m_values);
}

void WordFormView::setSaving(bool saving)
{
    m_saving = saving;
    refresh();
}

void WordFormView::setAiLoading(bool loading)
{
    m_aiLoading = loading;
    refresh();
}

bool WordFormView::submitEnabled() const
{
    return !m_saving && !m_aiLoading && canSubmit(m_values);
}

// Derives all that is shown around the fields from m_values and the two flags, so each method that
// changes one of them has to end here.
void WordFormView::refresh()
{
    m_submit->setText(m_saving ? localized(QStringLiteral("common.saving")) : m_submitLabel);
    m_submit->setEnabled(submitEnabled());
    // The saving text may be longer or shorter than the usual label, so the layout is told to ask
    // for the button's size again.
    m_submit->updateGeometry();
    m_banner->setVisible(m_aiLoading);
    // The match is exact: one more character typed into the origin field turns the chip off.
    for (vesk::ui::FilterChip *chip : originChips())
        chip->setSelected(m_values.origin == chip->property("suggestion").toString());
}

QList<vesk::ui::FilterChip *> WordFormView::originChips() const
{
    QList<vesk::ui::FilterChip *> out;
    for (int i = 0; i < m_chips->count(); ++i)
        if (auto *chip = qobject_cast<vesk::ui::FilterChip *>(m_chips->itemAt(i)->widget()))
            out << chip;
    return out;
}

// Leaves at once when the suggestions are the same as before, so a change in the list that does
// not touch the origins does not replace a chip the learner is about to press.
void WordFormView::rebuildChips()
{
    const QStringList suggestions = m_store ? wordcard::originSuggestions(m_store->words()) : QStringList();
    if (suggestions == m_suggestions && m_chips->count() == suggestions.size())
        return;
    m_suggestions = suggestions;
    // takeAt gives up the layout item but does not delete the widget in it, so both are deleted
    // here.
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &suggestion : m_suggestions) {
        auto *chip = new vesk::ui::FilterChip(originChipTitle(suggestion), m_values.origin == suggestion, m_chipsBox);
        // The full suggestion is kept on the chip because its title comes from originChipTitle and
        // may differ; refresh compares with this property.
        chip->setProperty("suggestion", suggestion);
        connect(chip, &QAbstractButton::clicked, this, [this, suggestion] {
            // Only the origin of a copy is changed, and setValues does the rest. Pressing the chip
            // that is already on therefore emits nothing.
            WordFormValues v = m_values;
            v.origin = suggestion;
            setValues(v);
        });
        m_chips->addWidget(chip);
    }
    m_chipsBox->setVisible(!m_suggestions.isEmpty());
    m_chips->invalidate();
}

// ---- EditWordSheet ----

EditWordSheet::EditWordSheet(words::Word word, words::WordsStore *store, Toaster toast, std::function<void()> dismiss, QWidget *parent)
    : QWidget(parent)
    , m_word(std::move(word))
    , m_store(store)
    , m_toast(std::move(toast))
    , m_dismiss(std::move(dismiss))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_form = new WordFormView(localized(QStringLiteral("words.editWord")), localized(QStringLiteral("common.save")), store,
                              [this] { save(); }, [this] {
                                  if (m_dismiss)
                                      m_dismiss();
                              },
                              this);
    layout->addWidget(m_form);
    // Fills the form at once, so it holds the word's values before the sheet is first shown.
    appeared();
}

// The form and m_filled get the same values, so there are no unsaved changes right after this;
// whatever was typed earlier is replaced.
void EditWordSheet::appeared()
{
    const words::Word *current = m_store ? m_store->find(m_word.id) : nullptr;
    m_filled = formValues(current ? *current : m_word);
    m_form->setValues(m_filled);
}

void EditWordSheet::setSaving(bool saving)
{
    m_saving = saving;
    m_form->setSaving(saving);
}

// The sheet may be gone by the time the request ends, so everything used after the await is either
// a local copy or reached through `self`.
QCoro::Task<> EditWordSheet::save()
{
    if (m_saving || !m_store)
        co_return;
    QPointer<EditWordSheet> self(this);
    QPointer<words::WordsStore> store = m_store;
    // Set before the await, so that a second press during the request stops at the check above.
    setSaving(true);
    QString id = m_word.id;
    // The body is made from the store's copy when the request goes out (a practice answer may
    // have moved the progress on since the sheet opened); fields left as filled follow it too.
    std::function<words::WordWriteBody(const words::Word &)> build = [filled = m_filled, values = m_form->values()](const words::Word &current) {
        return editBody(current, filled, values);
    };
    // A copy of the toaster lets a failure still be shown when the sheet has been closed
    // meanwhile.
    const Toaster toast = m_toast;
    try {
        co_await store->updateCurrent(std::move(id), std::move(build));
    } catch (const std::exception &e) {
        // A cancelled request is no news for the learner and stays silent.
        if (toast && !isCancellation(e))
            toast(failurePhrase(e), true);
        // Frees the button for another try; the field texts are not touched.
        if (self)
            setSaving(false);
        co_return;
    }
    if (!self)
        co_return;
    // Copied to a local because dismissing may destroy the sheet, and with it the very function
    // being run.
    const auto dismiss = m_dismiss;
    setSaving(false);
    if (dismiss)
        dismiss();
}

} // namespace vesk::wordcard::ui
