/*
 * Small factories for the labels and icons of the comparison screens. plainLabel() forces plain
 * text, so any markup in a string shows as typed characters. mixedLabel() shows rich text instead
 * and depends on its callers passing outside strings through escaped() first, with colored()
 * wrapping an already escaped piece.
 */
#include "compare/ui/CompareLabels.h"

#include "core/i18n/Localization.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/SystemFont.h"
#include "ui/ThemeFollow.h"

#include <QLabel>

namespace vesk::compare::ui {

using vesk::ui::ColorToken;
using vesk::ui::Theme;

QString compareText(const char *key)
{
    return localized(QString::fromLatin1(key));
}

QLabel *plainLabel(const QString &text, qreal px, QFont::Weight weight, ColorToken color, QWidget *parent)
{
    QLabel *l = vesk::ui::themedLabel(text, px, weight, color, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

QLabel *selectable(QLabel *l)
{
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    l->setCursor(Qt::IBeamCursor);
    return l;
}

QString escaped(const QString &s)
{
    // Escaping comes first: the other way round, the inserted break tags would be escaped too and
    // show up as text.
    return s.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QString colored(const QString &escapedText, ColorToken token)
{
    // The colour's name is written into the string, so the text has to be rebuilt when the theme
    // changes.
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(Theme::color(token).name(), escapedText);
}

// `html` must be built from escaped() and colored() only: it is shown as rich text.
QLabel *mixedLabel(std::function<QString()> html, qreal px, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    l->setFont(vesk::ui::systemFont(px));
    // The label gets its text only in this callback, so whatever `html` captures must stay valid
    // as long as the label lives.
    vesk::ui::followTheme(l, [l, html = std::move(html)] {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Theme::textPrimary());
        l->setPalette(p);
        l->setText(html());
    });
    return selectable(l);
}

QWidget *iconWidget(const QString &name, ColorToken color, int size, QWidget *parent)
{
    auto *w = new QLabel(parent);
    w->setFixedSize(size, size);
    vesk::ui::followTheme(w, [w, name, color, size] {
        w->setPixmap(vesk::ui::icons::pixmap(name, Theme::color(color), size, w->devicePixelRatioF()));
    });
    return w;
}

} // namespace vesk::compare::ui
