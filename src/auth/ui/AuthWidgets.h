#pragma once

#include "ui/Buttons.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace vesk::auth {
class AuthStore;
class AuthForm;
class GoogleSignInAction;
}

// The shared pieces of the sign-in screens: the frame, the error line, the code field and the
// Google button.
namespace vesk::auth::ui {

// Logo, title and subtitle over the screen's own content, in a vertical scroll area on the
// background colour.
class AuthScaffold : public QScrollArea
{
    Q_OBJECT
public:
    AuthScaffold(const QString &title, const QString &subtitle, QWidget *parent = nullptr);
    // Where the screen adds its content, 20 px apart.
    QVBoxLayout *content() const { return m_content; }
    QString title() const;
    QString subtitle() const;

private:
    void restyle();
    QLabel *m_title;
    QLabel *m_subtitle;
    QVBoxLayout *m_content;
};

// The form's error line: the sad fox beside the message in the danger colour. No message: the
// line takes no space.
class ErrorText : public QWidget
{
    Q_OBJECT
public:
    explicit ErrorText(QWidget *parent = nullptr);
    void setMessage(const std::optional<QString> &message);
    std::optional<QString> message() const;

private:
    QWidget *m_fox;
    QLabel *m_label;
    bool m_hasMessage = false;
};

// One tile per digit over a hidden line edit that keeps only the digits 0-9, cut to the length.
class OTPField : public QWidget
{
    Q_OBJECT
public:
    explicit OTPField(int length, QWidget *parent = nullptr);
    QString code() const { return m_code; }
    // Shows `code` (digits only) without announcing it.
    void setCode(const QString &code);
    int length() const { return m_length; }
    // The tile that is outlined while the field has the focus, or -1.
    int outlinedTile() const;
    QLineEdit *input() const { return m_input; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void codeEdited(const QString &code);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_length;
    QString m_code;
    QLineEdit *m_input;
};

// The secondary capsule with a leading mark ("G" in a filled circle) that turns into a spinner
// while busy: the look of the Google button.
class MarkedSecondaryButton : public vesk::ui::SecondaryButton
{
    Q_OBJECT
public:
    explicit MarkedSecondaryButton(const QString &title, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    QString m_title;
    bool m_busy = false;
};

// "Continue with Google": runs the store's Google sign-in, shows a spinner and a "finish in
// your browser" line with Cancel while it waits, and reports a failure in the host's error line.
class GoogleButton : public QWidget
{
    Q_OBJECT
public:
    GoogleButton(AuthStore *store, AuthForm *host, QWidget *parent = nullptr);
    GoogleSignInAction *action() const { return m_action; }
    MarkedSecondaryButton *button() const { return m_button; }
    vesk::ui::LinkButton *cancelButton() const { return m_cancel; }

private:
    void refresh();
    GoogleSignInAction *m_action;
    MarkedSecondaryButton *m_button;
    QWidget *m_waiting;
    vesk::ui::LinkButton *m_cancel;
};

} // namespace vesk::auth::ui
