/*
 * Builds the widgets that game screens share: the page with its column, the caption, the notice
 * and the answer field. The answer field keeps its outline token in the dynamic property "tint".
 * setFieldTint() writes that property, and the theme callback reads it back and calls
 * setFieldTint() again, so a new theme redraws the field in the tint it was last given.
 */
#include "games/ui/GameParts.h"

#include "ui/Labels.h"
#include "ui/ScrollBarStyle.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vesk::games::ui {

GamePage makeGamePage(bool scrolls)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(GameStyle::padX, GameStyle::padTop, GameStyle::padX, GameStyle::padBottom);
    column->setSpacing(GameStyle::spacing);
    if (!scrolls)
        return {inner, column};
    // From here on the page and the column have different owners: the caller shows the scroll
    // area, but the column belongs to the inner widget.
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("gameScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vesk::ui::styleScrollBar(area->verticalScrollBar());
    area->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    // The scroll area takes ownership of the inner widget; Qt wants its layout installed before
    // this call.
    area->setWidget(inner);
    return {area, column};
}

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    QLabel *label = vesk::ui::themedLabel(text, GameStyle::captionSize, QFont::Bold, vesk::ui::ColorToken::TextSecondary, parent);
    QFont f = label->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, GameStyle::captionSpacing);
    // font() returned a copy, so the wider spacing takes effect only when the font is set again.
    label->setFont(f);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

QLabel *emptyNotice(const QString &text)
{
    QLabel *notice = vesk::ui::label(text, 15, QFont::Normal, vesk::ui::ColorToken::TextSecondary);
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
    field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    field->setMinimumHeight(52);
    field->setFont(vesk::ui::systemFont(17));
    // Stored before the callback is registered, so the callback finds a token whenever it runs.
    field->setProperty("tint", int(vesk::ui::ColorToken::Border));
    vesk::ui::followTheme(field, [field] { setFieldTint(field, vesk::ui::ColorToken(field->property("tint").toInt())); });
    return field;
}

// The style sheet holds fixed colour names, not tokens, so it has to be built again after each
// change of tint or theme.
void setFieldTint(QLineEdit *field, vesk::ui::ColorToken tint)
{
    field->setProperty("tint", int(tint));
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid %1; border-radius: 16px; padding: 0 16px;"
                                        " background: transparent; color: %2; }")
                             .arg(vesk::ui::Theme::color(tint).name(), vesk::ui::Theme::textPrimary().name()));
}

} // namespace vesk::games::ui
