#pragma once

#include <QLineEdit>
#include <QWidget>

class QLabel;

// The labelled field of the forms: a 13 px title above a rounded, borderless text or password
// field on Theme.surface (at least 50 px high, 14 px side padding).
namespace vesk::ui {

// The keyboard a form asks for. On the desktop only emailAddress changes anything: it turns the
// input method's prediction and correction off.
enum class PlatformKeyboardType { Default, EmailAddress, NumberPad, URL, AsciiCapable, DecimalPad, NumbersAndPunctuation };

// What the field holds, for the input method's hints (and autofill where a desktop offers it).
enum class TextContentType { None, EmailAddress, Password, NewPassword, OneTimeCode, Name, GivenName };

class VQField : public QWidget
{
    Q_OBJECT
public:
    VQField(const QString &title, const QString &placeholder, bool secure = false,
            PlatformKeyboardType keyboard = PlatformKeyboardType::Default,
            TextContentType contentType = TextContentType::None, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *lineEdit() const { return m_edit; }
    QString title() const;
    bool isSecure() const { return m_secure; }
    PlatformKeyboardType keyboard() const { return m_keyboard; }
    TextContentType contentType() const { return m_contentType; }

Q_SIGNALS:
    void textChanged(const QString &text);
    void returnPressed();

private:
    void applyColors();

    QLabel *m_title;
    QWidget *m_box;
    QLineEdit *m_edit;
    bool m_secure;
    PlatformKeyboardType m_keyboard;
    TextContentType m_contentType;
};

} // namespace vesk::ui
