#pragma once

#include "ui/Sheets.h"
#include "ui/Theme.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;
class QTextEdit;
class QVBoxLayout;

namespace vesk::ui {
class PrimaryButton;
}

// The frame of the note and origin editors: a title, a plain-text field with a placeholder, the
// counter "count / limit" (characters as the learner sees them, counted as typed, in the danger
// colour above the limit) and a Save button. The field takes any length; Save is enabled when
// the text trimmed of white space and line breaks is not empty, the untrimmed count is within
// the limit, no save runs and the subclass agrees. Save sends the trimmed text to `onSave`; the
// sheet closes when it answers true, and keeps the text when it answers false.
namespace vesk::wordcard::ui {

class LimitedEditorSheet : public QWidget, public vesk::ui::DraftHolder
{
    Q_OBJECT
public:
    using SaveAction = std::function<QCoro::Task<bool>(QString trimmedText)>;

    QString text() const;
    void setText(const QString &text);
    int count() const;
    int limit() const { return m_limit; }
    bool isSaving() const { return m_saving; }
    bool canSave() const;
    // The text differs from the one the sheet opened with, and no save is on its way.
    bool hasUnsavedChanges() const override;
    void keepDraft() override;
    // Where the text waits when the sheet goes with the screens before it is saved; none: not kept.
    void setKeepDraft(std::function<void(const QString &text)> keep) { m_keep = std::move(keep); }
    QCoro::Task<> save();

    // For tests and screenshots.
    QTextEdit *field() const { return m_field; }
    QLabel *counter() const { return m_counter; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *placeholder() const { return m_placeholder; }
    vesk::ui::PrimaryButton *saveButton() const { return m_save; }
    vesk::ui::ColorToken counterColor() const;

Q_SIGNALS:
    void textEdited(const QString &text);

protected:
    LimitedEditorSheet(const QString &title, const QString &initial, const QString &placeholder, int limit,
                       QTextEdit *field, SaveAction onSave, QWidget *parent);
    virtual bool extraSaveCondition() const { return true; }
    void setSaveAction(SaveAction onSave) { m_onSave = std::move(onSave); }
    // Below the field and the counter.
    QVBoxLayout *body() const { return m_body; }
    void refresh();
    void showEvent(QShowEvent *event) override;

private:
    int m_limit;
    QString m_initial;
    SaveAction m_onSave;
    std::function<void(const QString &)> m_keep;
    bool m_saving = false;
    QLabel *m_title;
    QTextEdit *m_field;
    QLabel *m_placeholder;
    QLabel *m_counter;
    vesk::ui::PrimaryButton *m_save;
    QVBoxLayout *m_body;
};

// Asks before a destructive step in the kit's confirmation sheet: `title` with a destructive button
// and Cancel. `confirmed` runs only for the destructive button.
QWidget *askToConfirm(QWidget *parent, const QString &title, std::function<void()> confirmed);

} // namespace vesk::wordcard::ui
