#pragma once

#include "ui/Buttons.h"
#include "ui/Paint.h"

#include <QAbstractButton>
#include <QFont>

class QLabel;

// The few controls of the sign-in screens that the shared kit does not have.
namespace vesk::auth::kit {

inline QFont font(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    return ui::systemFont(pixelSize, weight);
}

// A borderless text button in the accent colour ("Forgot password?", "Sign Up", "Resend code").
class LinkButton : public ui::HoverButton
{
    Q_OBJECT
public:
    LinkButton(const QString &title, QFont font, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
};

// The secondary capsule with a leading mark ("G" in a filled circle) that turns into a spinner
// while busy: the look of the Google button.
class MarkedSecondaryButton : public ui::SecondaryButton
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

// A label that shows its text as plain text, wrapped, in a colour token that follows the theme.
QLabel *plainLabel(const QString &text, QFont font, QWidget *parent = nullptr,
                   ui::ColorToken color = ui::ColorToken::TextPrimary);

} // namespace vesk::auth::kit
