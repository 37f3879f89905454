#pragma once

#include "ui/Theme.h"

#include <QFont>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

// The labels the comparison screens are made of. Text from the back end goes in as plain text,
// or escaped into rich text.
namespace vesk::compare::ui {

// A localized text of the comparison screens.
QString compareText(const char *key);

// Wrapping plain text in a size, weight and colour token that follows the appearance.
QLabel *plainLabel(const QString &text, qreal px, QFont::Weight weight, vesk::ui::ColorToken color,
                   QWidget *parent = nullptr);

// Makes a label's text selectable and copyable; returns the label.
QLabel *selectable(QLabel *label);

// The text escaped for rich text, line breaks kept.
QString escaped(const QString &s);
// An escaped fragment in a colour token's current colour.
QString colored(const QString &escapedText, vesk::ui::ColorToken token);

// A label of rich text made only of escaped fragments, so nothing the back end sent is read as
// markup; rebuilt when the appearance changes (the fragments may carry theme colours).
QLabel *mixedLabel(std::function<QString()> html, qreal px, QWidget *parent = nullptr);

// An icon of `size` pixels in a colour token.
QWidget *iconWidget(const QString &name, vesk::ui::ColorToken color, int size, QWidget *parent = nullptr);

} // namespace vesk::compare::ui
