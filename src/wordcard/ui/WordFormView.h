#pragma once

#include "ui/FilterChip.h"
#include "ui/Sheets.h"
#include "wordcard/WordForm.h"
#include "wordcard/ui/Services.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QTextEdit;

namespace vesk {
namespace words {
class WordsStore;
}
}
namespace vesk::ui {
class FilterChip;
class FlowLayout;
}

// The form of a word's five texts with one-press origin suggestions, and the sheet that edits a
// saved word with it.
namespace vesk::wordcard::ui {


class WordFormView : public QWidget
{
    Q_OBJECT
public:
    // `store` gives the origin suggestions and may be null (no suggestions).
    WordFormView(QString title, QString submitLabel, words::WordsStore *store, std::function<void()> onSubmit,
                 std::function<void()> onClose, QWidget *parent = nullptr);

    const WordFormValues &values() const { return m_values; }
    void setValues(const WordFormValues &values);
    void setSaving(bool saving);
    void setAiLoading(bool loading);
    bool isSaving() const { return m_saving; }

    // Whether the submit button may be pressed.
    bool submitEnabled() const;
    QStringList originSuggestions() const { return m_suggestions; }

    // For tests and screenshots.
    QLineEdit *wordField() const { return m_word; }
    QTextEdit *translationField() const { return m_translation; }
    QLineEdit *transcriptionField() const { return m_transcription; }
    QTextEdit *exampleField() const { return m_example; }
    QTextEdit *originField() const { return m_origin; }
    QAbstractButton *submitButton() const { return m_submit; }
    QList<vesk::ui::FilterChip *> originChips() const;
    QWidget *aiBanner() const { return m_banner; }

Q_SIGNALS:
    void valuesChanged(const vesk::wordcard::WordFormValues &values);

private:
    void readFields();
    void refresh();
    void rebuildChips();

    QString m_submitLabel;
    words::WordsStore *m_store;
    std::function<void()> m_onSubmit;
    std::function<void()> m_onClose;
    WordFormValues m_values;
    QStringList m_suggestions;
    bool m_saving = false;
    bool m_aiLoading = false;
    bool m_writing = false;

    QWidget *m_banner = nullptr;
    QLineEdit *m_word = nullptr;
    QTextEdit *m_translation = nullptr;
    QLineEdit *m_transcription = nullptr;
    QTextEdit *m_example = nullptr;
    QTextEdit *m_origin = nullptr;
    QAbstractButton *m_submit = nullptr;
    QWidget *m_chipsBox = nullptr;
    vesk::ui::FlowLayout *m_chips = nullptr;
};

// Edits one saved word: filled from the list's copy of the word (the handed-in one when the list
// no longer holds it), saved with a PUT through the store (which then holds the returned word),
// closed on success; a failure shows a toast and keeps the learner's values. The save sends the
// list's copy as it is when the request goes out, with the learner's changes on top.
class EditWordSheet : public QWidget, public vesk::ui::NavPage, public vesk::ui::DraftHolder
{
    Q_OBJECT
public:
    EditWordSheet(words::Word word, words::WordsStore *store, Toaster toast, std::function<void()> dismiss,
                  QWidget *parent = nullptr);

    // Each time the sheet comes on screen: the values are filled from the word again.
    void appeared() override;
    QCoro::Task<> save();

    WordFormView *form() const { return m_form; }
    bool isSaving() const { return m_saving; }
    // The form differs from what it was filled with, and no save is on its way.
    bool hasUnsavedChanges() const override { return !m_saving && m_form->values() != m_filled; }
    void setDismiss(std::function<void()> dismiss) { m_dismiss = std::move(dismiss); }

private:
    void setSaving(bool saving);

    words::Word m_word;
    WordFormValues m_filled; // what the form was last filled with
    words::WordsStore *m_store;
    Toaster m_toast;
    std::function<void()> m_dismiss;
    WordFormView *m_form;
    bool m_saving = false;
};

} // namespace vesk::wordcard::ui
