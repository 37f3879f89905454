/*
 * Builds a form field from a title label and a line edit set in a rounded box, and passes the
 * edit's signals on as its own. The text lives in the edit alone; the field keeps no copy. Colours
 * go two ways: the box reads its fill when it paints, while the label and the edit carry palettes
 * that have to be written again at each appearance change.
 */
#include "ui/VQField.h"

#include "ui/Keyboard.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemedWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vesk::ui {
namespace {

struct FieldStyle
{
    static constexpr int spacing = 6;
    static constexpr qreal titleSize = 13;
    static constexpr qreal textSize = 15;
    static constexpr int sidePadding = 14;
    static constexpr int minHeight = 50;
    static constexpr qreal radius = 12;
};

// The rounded surface behind the line edit.
class FieldBox : public QWidget
{
public:
    explicit FieldBox(QWidget *parent) : QWidget(parent) { repaintOnThemeChange(this); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), FieldStyle::radius, FieldStyle::radius);
        p.fillPath(path, Theme::surface());
    }
};

// Collects hints from three sources that add up: the keyboard, the content type and the secure
// flag. None takes back what another set, so an email keyboard on a secure field gets both groups.
// Types without a case, such as Name, add nothing.
Qt::InputMethodHints hintsFor(PlatformKeyboardType keyboard, TextContentType type, bool secure)
{
    Qt::InputMethodHints hints;
    if (keyboard == PlatformKeyboardType::EmailAddress)
        hints |= Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhEmailCharactersOnly;
    switch (type) {
    case TextContentType::EmailAddress: hints |= Qt::ImhEmailCharactersOnly; break;
    case TextContentType::Password:
    case TextContentType::NewPassword: hints |= Qt::ImhSensitiveData; break;
    case TextContentType::OneTimeCode: hints |= Qt::ImhDigitsOnly; break;
    default: break;
    }
    if (secure)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    return hints;
}

} // namespace

VQField::VQField(const QString &title, const QString &placeholder, bool secure, PlatformKeyboardType keyboard,
                 TextContentType contentType, QWidget *parent)
    : QWidget(parent), m_secure(secure), m_keyboard(keyboard), m_contentType(contentType)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(FieldStyle::spacing);

    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(systemFont(FieldStyle::titleSize, QFont::Medium));
    column->addWidget(m_title);

    m_box = new FieldBox(this);
    m_box->setMinimumHeight(FieldStyle::minHeight);
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(FieldStyle::sidePadding, 0, FieldStyle::sidePadding, 0);
    m_edit = new QLineEdit(m_box);
    m_edit->setObjectName(QStringLiteral("vqFieldEdit"));
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setFont(systemFont(FieldStyle::textSize));
    m_edit->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
    // Replaces the edit's whole hint set, including flags that setEchoMode has put there, so
    // hintsFor has to name the hidden-text flags itself for a secure field.
    m_edit->setInputMethodHints(hintsFor(keyboard, contentType, secure));
    m_edit->setAccessibleName(title);
    row->addWidget(m_edit);
    column->addWidget(m_box);
    m_title->setBuddy(m_edit);
    focusOnClick(this, m_edit);

    // textChanged, unlike textEdited, also fires when setText() changes the text from code, so
    // listeners hear both.
    connect(m_edit, &QLineEdit::textChanged, this, &VQField::textChanged);
    connect(m_edit, &QLineEdit::returnPressed, this, &VQField::returnPressed);
    connect(&Theme::instance(), &Theme::appearanceChanged, this, [this] { applyColors(); });
    applyColors();
}

// Starts from each widget's present palette so that the roles not named here keep their colours.
// It needs the label and the edit to exist, so the constructor calls it last.
void VQField::applyColors()
{
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, Theme::textSecondary());
    m_title->setPalette(titlePalette);
    QPalette pal = m_edit->palette();
    // A transparent base lets the rounded box show through; an opaque one would cover it with a
    // rectangle.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Theme::textPrimary());
    pal.setColor(QPalette::PlaceholderText, withAlpha(Theme::textSecondary(), 0.85));
    pal.setColor(QPalette::Highlight, Theme::accent());
    pal.setColor(QPalette::HighlightedText, Theme::color(ColorToken::TextOnColor));
    m_edit->setPalette(pal);
}

QString VQField::text() const
{
    return m_edit->text();
}

void VQField::setText(const QString &text)
{
    m_edit->setText(text);
}

QString VQField::title() const
{
    return m_title->text();
}

} // namespace vesk::ui
