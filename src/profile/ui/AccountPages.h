#pragma once

#include "profile/ui/ProfileServices.h"
#include "ui/Sheets.h"

#include <QPair>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace vesk {
class AppSettings;
}
namespace vesk::auth::ui {
class ErrorText;
}
namespace vesk::ui {
class PrimaryButton;
class VQField;
}

// The small pages of the profile: the password change, the interface language and help.
namespace vesk::profile::ui {

// Three secure fields and the update button; a refused update shows its message inline and
// keeps the fields; success shows a toast and goes back.
class UpdatePasswordView : public QWidget, public vesk::ui::DraftHolder
{
    Q_OBJECT
public:
    explicit UpdatePasswordView(ProfileServices services, QWidget *parent = nullptr);

    vesk::ui::VQField *currentField() const { return m_current; }
    vesk::ui::VQField *newField() const { return m_new; }
    vesk::ui::VQField *confirmField() const { return m_confirm; }
    vesk::ui::PrimaryButton *updateButton() const { return m_update; }
    auth::ui::ErrorText *errorLine() const { return m_error; }
    bool isSaving() const { return m_saving; }
    bool canSubmit() const;
    // Something is typed in one of the fields, and no update runs.
    bool hasUnsavedChanges() const override;

    void submit();

private:
    void refreshButton();

    ProfileServices m_services;
    vesk::ui::VQField *m_current;
    vesk::ui::VQField *m_new;
    vesk::ui::VQField *m_confirm;
    auth::ui::ErrorText *m_error;
    vesk::ui::PrimaryButton *m_update;
    bool m_saving = false;
};

// English and Русский, the checkmark on the current one. A choice becomes the interface
// language; the page stays (the window's content is rebuilt around it).
class LanguageView : public QWidget
{
    Q_OBJECT
public:
    explicit LanguageView(AppSettings *settings, QWidget *parent = nullptr);
    QAbstractButton *row(int index) const; // 0 English, 1 Русский
    bool isChecked(int index) const;

private:
    void refresh();
    AppSettings *m_settings;
    QList<QAbstractButton *> m_rows;
};

using FaqEntry = QPair<QString, QString>; // question, answer

// The five questions of the help page.
QList<FaqEntry> defaultFaq();

// The support e-mail row and the questions with their answers.
class HelpView : public QWidget
{
    Q_OBJECT
public:
    // `updates`: the program's update check, offered below the contact row (none: no row).
    HelpView(QList<FaqEntry> faq, wordcard::UrlOpener openUrl, UpdateCheck updates, QWidget *parent = nullptr);
    QAbstractButton *mailButton() const { return m_mail; }
    QAbstractButton *updateButton() const { return m_update; }
    QStringList questions() const;

private:
    QAbstractButton *m_mail;
    QAbstractButton *m_update = nullptr;
    QList<QLabel *> m_questions;
};

} // namespace vesk::profile::ui
