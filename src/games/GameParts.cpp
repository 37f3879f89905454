/*
 * Builds the widgets that game screens share: the page, the position counter, captions, the empty
 * notice and the answer field. The counter and the field keep their current state in dynamic
 * properties on the widget itself. Their setters write those properties, and the theme callbacks
 * read them back to draw the same state in the new colours.
 */
#include "games/GameParts.h"

#include "ui/Widgets.h"
#include "ui/Components.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vesk::games {

// Either way the first member is the outermost widget and the second the layout to fill. Both come
// without a parent, so the caller must place the page in one.
GamePage makeGamePage(bool scrolls)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(GameStyle::padX, GameStyle::padTop, GameStyle::padX, GameStyle::padBottom);
    column->setSpacing(GameStyle::spacing);
    if (!scrolls)
        return {inner, column};
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("gameScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // A bar that is always there keeps the column's width the same whether or not the content
    // overflows.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::styleScrollBar(area->verticalScrollBar());
    area->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    area->setWidget(inner);
    return {area, column};
}

QLabel *positionLabel(QWidget *parent, qreal pixelSize, const QString &prefix)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("position"));
    label->setTextFormat(Qt::RichText);
    label->setFont(ui::systemFont(pixelSize));
    label->setProperty("prefix", prefix);
    // Until setPosition() has run there is no "count" property, so a theme change leaves the label
    // empty instead of showing "0 / 0".
    ui::followTheme(label, [label] {
        if (label->property("count").isValid())
            setPosition(label, label->property("position").toInt(), label->property("count").toInt(),
                        label->property("prefix").toString());
    });
    return label;
}

// Draws the counter and stores its arguments for the next theme change. The prefix given here
// replaces the one from positionLabel(). With prefix "Word ", position 3 and count 10 the label
// reads "Word 3 / 10".
void setPosition(QLabel *label, int position, int count, const QString &prefix)
{
    // Only numbers and fixed texts go into this rich text.
    const QString secondary = ui::Theme::textSecondary().name();
    const QString primary = ui::Theme::textPrimary().name();
    QString html;
    if (!prefix.isEmpty())
        html += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(secondary, prefix.toHtmlEscaped());
    html += QStringLiteral("<b style=\"color:%1\">%2</b><span style=\"color:%3\"> / %4</span>")
                .arg(primary)
                .arg(position)
                .arg(secondary)
                .arg(count);
    label->setText(html);
    // The label's text is markup, so the readable form is set separately, with the prefix
    // unescaped.
    label->setAccessibleName(prefix + QString::number(position) + QStringLiteral(" / ") + QString::number(count));
    label->setProperty("plainText", label->accessibleName());
    label->setProperty("position", position);
    label->setProperty("count", count);
    label->setProperty("prefix", prefix);
}

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    QLabel *label = ui::themedLabel(text, GameStyle::captionSize, QFont::Bold, ui::ColorToken::TextSecondary, parent);
    // Letter spacing can only be changed on a copy of the font, which then has to be set back on
    // the label.
    QFont f = label->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, GameStyle::captionSpacing);
    label->setFont(f);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

QLabel *emptyNotice(const QString &text)
{
    QLabel *notice = ui::label(text, 15, QFont::Normal, ui::ColorToken::TextSecondary);
    notice->setObjectName(QStringLiteral("emptyText"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setContentsMargins(32, 32, 32, 32);
    return notice;
}

QLineEdit *answerField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("answerField"));
    field->setPlaceholderText(QStringLiteral("Type the word..."));
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Asks input methods not to suggest words or capitalise, either of which could change what the
    // learner typed.
    field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    field->setMinimumHeight(52);
    field->setFont(ui::systemFont(17));
    field->setProperty("tint", int(ui::ColorToken::Border));
    // The tint is read when the callback runs, not captured, so a theme change keeps the latest
    // one from setFieldTint().
    ui::followTheme(field, [field] { setFieldTint(field, ui::ColorToken(field->property("tint").toInt())); });
    return field;
}

// Style sheet colours are fixed text, so each change of tint or theme has to rebuild the whole
// sheet.
void setFieldTint(QLineEdit *field, ui::ColorToken tint)
{
    field->setProperty("tint", int(tint));
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid %1; border-radius: 16px; padding: 0 16px;"
                                        " background: transparent; color: %2; }")
                             .arg(ui::Theme::color(tint).name(), ui::Theme::textPrimary().name()));
}

} // namespace vesk::games
