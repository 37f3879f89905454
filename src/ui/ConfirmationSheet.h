#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

// Asks before a destructive step, as a small sheet of the window: a title, an optional message,
// a red destructive button and Cancel (Escape and the round close button cancel too).
// `confirmed` runs once, after the sheet has closed, and only for the destructive button.
namespace vesk::ui {

class Sheet;

class ConfirmationSheet : public QWidget
{
    Q_OBJECT
public:
    ConfirmationSheet(const QString &title, const QString &message, const QString &destructiveLabel,
                      std::function<void()> confirmed, QWidget *parent = nullptr);

    // Presents the sheet over the window of `from` and answers its content.
    static ConfirmationSheet *ask(QWidget *from, const QString &title, const QString &message,
                                  const QString &destructiveLabel, std::function<void()> confirmed);

    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    QAbstractButton *destructiveButton() const { return m_destructive; }
    QAbstractButton *cancelButton() const { return m_cancel; }

    static constexpr int width = 420;

private:
    QLabel *m_title;
    QLabel *m_message;
    QAbstractButton *m_destructive;
    QAbstractButton *m_cancel;
    std::function<void()> m_confirmed;
};

} // namespace vesk::ui
