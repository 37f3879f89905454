/*
 * Escapes text into wrapping rich text; empty skips conversion, which would yield non-empty
 * markup.
 */
#include "ui/PlainToolTip.h"

#include <QTextDocument>
#include <QWidget>

namespace vesk::ui {

void setPlainToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
}

} // namespace vesk::ui
