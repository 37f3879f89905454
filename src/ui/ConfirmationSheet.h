#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

// Asks before a destructive step, as a small sheet of the window: a title, an optional message,
// a red destructive button and Cancel, or the cancel label given (Escape and the round close
// button cancel too). The two buttons stand side by side while both labels fit whole, else one
// above the other. `confirmed` runs once, after the sheet has closed, and only for the
// destructive button.
namespace vesk::ui {

class Sheet;

class ConfirmationSheet : public QWidget
{
    Q_OBJECT
public:
    // An empty `cancelLabel` is "Cancel" in the interface language.
    ConfirmationSheet(const QString &title, const QString &message, const QString &destructiveLabel,
                      std::function<void()> confirmed, QWidget *parent = nullptr, const QString &cancelLabel = {});

    // Presents the sheet over the window of `from` and answers its content.
    static ConfirmationSheet *ask(QWidget *from, const QString &title, const QString &message,
                                  const QString &destructiveLabel, std::function<void()> confirmed,
                                  const QString &cancelLabel = {});

    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    QAbstractButton *destructiveButton() const { return m_destructive; }
    QAbstractButton *cancelButton() const { return m_cancel; }
    bool buttonsSideBySide() const { return m_sideBySide; }

    static constexpr int width = 420;

private:
    QLabel *m_title;
    QLabel *m_message;
    QAbstractButton *m_destructive;
    QAbstractButton *m_cancel;
    bool m_sideBySide = true;
    std::function<void()> m_confirmed;
};

} // namespace vesk::ui
