#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QLineEdit>
#include <QWidget>

class QLabel;

// Small stand-ins for the shared interface kit (labelled field, primary and secondary capsule
// buttons, text links, spinner) painted with the theme's tokens. KIT-MERGE: each maps one to one
// onto the kit's component of the same role and is swapped for it once that lands.
namespace vesk::auth::kit {

QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

// A small progress spinner; still while motion is reduced.
class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(bool onAccent, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    bool m_onAccent;
};

void paintSpinner(QPainter &p, const QRectF &rect, const QColor &color);

// Full-width capsule button filled with the accent colour; while busy it shows a white spinner
// in place of its title and is disabled.
class PrimaryButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PrimaryButton(const QString &title, QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_busy = false;
};

// Full-width capsule on the fill colour with primary text and an optional leading mark.
class SecondaryButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SecondaryButton(const QString &title, QWidget *parent = nullptr);
    void setBusy(bool busy); // a spinner in place of the mark
    bool isBusy() const { return m_busy; }
    void setGoogleMark(bool on) { m_mark = on; update(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_busy = false;
    bool m_mark = false;
};

// A borderless text button (links such as "Forgot password?").
class LinkButton : public QAbstractButton
{
    Q_OBJECT
public:
    LinkButton(const QString &title, QFont font, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
};

// A titled one-line text field on the surface colour.
class Field : public QWidget
{
    Q_OBJECT
public:
    Field(const QString &title, const QString &placeholder, bool secure, QWidget *parent = nullptr);
    QLineEdit *edit() const { return m_edit; }
    QString text() const { return m_edit->text(); }

Q_SIGNALS:
    void textEdited(const QString &text);

private:
    void restyle();
    QLabel *m_title;
    QLineEdit *m_edit;
};

// A label in the given size and colour token that shows its text as plain text.
QLabel *plainLabel(const QString &text, QFont font, QWidget *parent = nullptr);

} // namespace vesk::auth::kit
