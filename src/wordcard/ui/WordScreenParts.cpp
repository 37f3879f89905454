/*
 * Builds the word screen's pieces as plain columns of labels and selectable texts.
 * defaultWordScreenParts fills a struct with factories, and the host calls these with a record to
 * get a new widget. The card draws on headlineTranslation and selectable, the sources line on
 * sourceText, and the help sheet on sheetColumn. The factories share no state and create their
 * root widgets without a parent, so whoever calls them has to place or delete the result. Some
 * answer null when there is nothing to show.
 */
#include "wordcard/ui/WordScreenParts.h"

#include "core/i18n/Localization.h"
#include "ui/Labels.h"
#include "ui/Panel.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"
#include "wordcard/InlineMarkdown.h"
#include "wordcard/ui/SelectableText.h"
#include "words/TranslationVariants.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Plain renderings of the card and the saved word's sections. The full card view and the notes,
// origin and sources sections replace these factories.
namespace vesk::wordcard::ui {

using vesk::ui::Panel;
using vesk::ui::followTheme;
using vesk::ui::label;

using vesk::ui::ColorToken;
using vesk::ui::Theme;

namespace {

SelectableText *selectable(const QString &text, qreal px, QFont::Weight weight, ColorToken color,
                           std::function<void(const QString &)> onAddWord)
{
    auto *t = new SelectableText(text, vesk::ui::systemFont(px, weight), Theme::color(color), std::move(onAddWord));
    // The callback captures the colour token rather than the colour, so each run looks up the
    // value of the theme then in force; the constructor above only sets the first one.
    followTheme(t, [t, color] { t->setTextColor(Theme::color(color)); });
    return t;
}

// Picks the card's headline: the saved translation comes before the chat's own, and only its
// primary variant is used, so a saved "кот; кошка" gives "кот". A blank saved translation has an
// empty primary and falls through to the chat.
std::optional<QString> headlineTranslation(const WordCardInputs &in)
{
    if (in.savedTranslation) {
        const QString primary = words::translationVariants(*in.savedTranslation).primary;
        if (!primary.isEmpty())
            return primary;
    }
    // Takes at most two translations: "cat", "tomcat", "feline" become "cat; tomcat". An empty
    // list gives an empty string, not nullopt, which is why simpleCard also tests the headline for
    // emptiness.
    if (in.chat.extras && in.chat.extras->translations)
        return in.chat.extras->translations->mid(0, 2).join(QStringLiteral("; "));
    return std::nullopt;
}

QWidget *simpleCard(const WordCardInputs &in)
{
    auto *card = new QWidget;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(label(in.chat.word, 34, QFont::Black, ColorToken::TextPrimary));

    // The details share one line and a missing one leaves no gap, since separators are put only
    // between the parts collected. With none collected, the line is not added at all.
    QStringList details;
    if (in.chat.extras) {
        for (const auto &d : {in.chat.extras->partOfSpeech, in.chat.extras->cefrLevel, in.chat.extras->register_})
            if (d)
                details << *d;
    }
    // At most one pronunciation is shown: the UK one is used only when there is no US one.
    if (auto pron = in.chat.pronunciationUs ? in.chat.pronunciationUs : in.chat.pronunciationUk)
        details << QStringLiteral("/") + *pron + QStringLiteral("/");
    if (!details.isEmpty())
        column->addWidget(label(details.join(QStringLiteral(" · ")), 13, QFont::Medium, ColorToken::TextSecondary));
    if (auto headline = headlineTranslation(in); headline && !headline->isEmpty())
        column->addWidget(selectable(*headline, 20, QFont::DemiBold, ColorToken::Accent, in.onAddWord));
    if (in.chat.shortDefinition && !in.chat.shortDefinition->isEmpty())
        column->addWidget(selectable(*in.chat.shortDefinition, 15, QFont::Normal, ColorToken::TextSecondary, in.onAddWord));
    if (in.chat.examples) {
        // mid(0, 3) caps the card at three examples and copes with shorter lists, so no size check
        // is needed.
        for (const ExampleSentence &e : in.chat.examples->mid(0, 3)) {
            auto *example = new Panel(ColorToken::Fill, 12);
            auto *lines = new QVBoxLayout(example);
            lines->setContentsMargins(12, 10, 12, 10);
            lines->setSpacing(4);
            lines->addWidget(selectable(stripStrongMarks(e.text), 15, QFont::Normal, ColorToken::TextPrimary, in.onAddWord));
            // The translation gets an empty callback, so onAddWord is reached from the example
            // sentence but not from its translation.
            if (e.translation)
                lines->addWidget(selectable(*e.translation, 13, QFont::Normal, ColorToken::TextSecondary, {}));
            column->addWidget(example);
        }
    }
    if (in.chat.extras && in.chat.extras->synonyms && !in.chat.extras->synonyms->isEmpty()) {
        QStringList words;
        for (const SynonymEntry &s : *in.chat.extras->synonyms)
            words << s.word;
        column->addWidget(selectable(words.join(QStringLiteral(", ")), 14, QFont::Normal, ColorToken::TextSecondary,
                                     in.onAddWord));
    }
    return card;
}

QString sourceText(const words::WordSource &s)
{
    if (s.kind == QLatin1String("book")) {
        QString text = s.bookTitle.value_or(QString());
        // The page is added only when known: title "Emma" with page 12 reads "Emma, p. 12",
        // without a page just "Emma".
        if (s.pageNum)
            text += QStringLiteral(", p. ") + QString::number(*s.pageNum);
        return text;
    }
    if (s.kind == QLatin1String("claude"))
        return localized(QStringLiteral("books.sourceClaude"));
    if (s.kind == QLatin1String("chatgpt"))
        return localized(QStringLiteral("books.sourceChatgpt"));
    // Any kind not matched above ends here, so a source of an unknown kind still gets a text.
    return localized(QStringLiteral("books.sourceMcp"));
}

// Answers null for a word with no source list as well as for an empty one, so the caller must
// check before adding the widget to a layout.
QWidget *simpleSources(const words::Word &word)
{
    if (!word.sources || word.sources->isEmpty())
        return nullptr;
    QStringList lines;
    for (const words::WordSource &s : *word.sources)
        lines << sourceText(s);
    return label(lines.join(QStringLiteral(" · ")), 13, QFont::Medium, ColorToken::TextSecondary);
}

// Starts a sheet with its title and hands back two things: the widget as the result and its layout
// through `column`, which must not be null. The layout belongs to the sheet, so callers add rows
// to it but never delete it.
QWidget *sheetColumn(const QString &title, QVBoxLayout **column)
{
    auto *sheet = new QWidget;
    *column = new QVBoxLayout(sheet);
    (*column)->setContentsMargins(20, 16, 20, 20);
    (*column)->setSpacing(18);
    (*column)->addWidget(label(title, 17, QFont::DemiBold, ColorToken::TextPrimary));
    return sheet;
}

QWidget *simpleHelp(const std::optional<QString> &code)
{
    QVBoxLayout *column = nullptr;
    QWidget *sheet = sheetColumn(localized(QStringLiteral("wordChat.helpTitle")), &column);
    // Only the exact code "ru" selects Russian. An absent code compares unequal to it and gets
    // English, as does every other code.
    const AppLang lang = code == QStringLiteral("ru") ? AppLang::ru : AppLang::en;
    const QList<QPair<QString, QString>> rows{{QStringLiteral("👆"), QStringLiteral("wordChat.doubleTapHint")},
                                              {QStringLiteral("📍"), QStringLiteral("wordChat.originHelp")},
                                              {QStringLiteral("⇄"), QStringLiteral("wordChat.compareHelp")}};
    for (const auto &[symbol, key] : rows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(14);
        auto *badge = label(symbol, 18, QFont::Normal, ColorToken::TextPrimary);
        badge->setFixedSize(40, 40);
        badge->setAlignment(Qt::AlignCenter);
        row->addWidget(badge, 0, Qt::AlignTop);
        // The language is passed explicitly so that the hint follows the chat's code. The stretch
        // of 1 gives the text all the width left beside the fixed 40-pixel badge.
        row->addWidget(label(localized(key, {}, lang), 14.5, QFont::Normal, ColorToken::TextSecondary), 1);
        column->addLayout(row);
    }
    // Takes up the spare height, so the rows stay together at the top of a tall sheet.
    column->addStretch(1);
    return sheet;
}

} // namespace

WordScreenParts defaultWordScreenParts()
{
    WordScreenParts parts;
    parts.card = simpleCard;
    parts.sources = simpleSources;
    // Notes and origin get factories that answer null instead of being left unset, so they can be
    // called like the others. compareSheet stays an empty function here; calling it would throw,
    // so test it first.
    parts.notes = [](const words::Word &) -> QWidget * { return nullptr; };
    parts.origin = [](const words::Word &) -> QWidget * { return nullptr; };
    parts.helpSheet = simpleHelp;
    return parts;
}

} // namespace vesk::wordcard::ui
