/*
 * Builds the widget tree for one finished comparison, once, in the constructor, and afterwards
 * changes only its delete controls. The presence of details in the copied result picks one of two
 * layouts, and both are followed by the same delete button and a hidden error line. The card
 * deletes nothing itself: it emits deleteRequested(), and its owner reports progress back through
 * setDeleting() and setDeleteError(). Strings of the result reach the labels either as plain text
 * or escaped inside callbacks that run again on a theme change, which is why those callbacks hold
 * copies.
 */
#include "compare/ui/CompareResultCard.h"

#include "compare/CompareRules.h"
#include "compare/ui/CompareLabels.h"
#include "compare/ui/ResultTiles.h"
#include "core/i18n/Localization.h"
#include "ui/Card.h"
#include "ui/DestructiveButton.h"
#include "ui/Divider.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk::compare::ui {

using vesk::ui::ColorToken;
using vesk::ui::Theme;

CompareResultCard::CompareResultCard(const CompareResult &result, QWidget *parent)
    : QWidget(parent)
    , m_result(result)
{
    setObjectName(QStringLiteral("compareResult"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (isDetailed())
        buildDetailed(column);
    else
        buildPlain(column);

    auto *button = new vesk::ui::DestructiveButton(compareText("compare.delete"), vesk::ui::DestructiveStyle::withIcon(QStringLiteral("trash")));
    button->setObjectName(QStringLiteral("deleteComparison"));
    column->addSpacing(8);
    column->addWidget(button, 0, Qt::AlignLeft);
    m_delete = button;
    m_deleteError = selectable(plainLabel({}, 13.5, QFont::Normal, ColorToken::Danger));
    m_deleteError->setObjectName(QStringLiteral("deleteError"));
    // Hidden until setDeleteError() gets a text that is not empty, so no blank line takes up room
    // under the button.
    m_deleteError->hide();
    column->addWidget(m_deleteError);
    column->addStretch(1);
    connect(button, &QAbstractButton::clicked, this, &CompareResultCard::deleteRequested);
}

// Needs m_result.details to be set, since it is dereferenced unchecked; the constructor makes sure
// of that by testing isDetailed() first.
void CompareResultCard::buildDetailed(QVBoxLayout *column)
{
    column->setSpacing(16);
    const CompareDetails &d = *m_result.details;
    // An unrelated pair changes three things below: the heading, the tint of both emoji tiles, and
    // the form of the memory tip.
    const bool unrelated = m_result.isUnrelated();
    auto *heading = selectable(plainLabel(compareText(unrelated ? "compare.nothingToCompare" : "compare.mainDifference"), 24,
                                     QFont::Bold, ColorToken::TextPrimary));
    heading->setObjectName(QStringLiteral("heading"));
    column->addWidget(heading);

    auto *card = new vesk::ui::Card(vesk::ui::CardStyle{.radius = 22, .border = ColorToken::Border});
    card->setObjectName(QStringLiteral("sides"));
    auto *sides = new QVBoxLayout(card);
    sides->setContentsMargins(0, 0, 0, 0);
    sides->setSpacing(0);
    // Adds one term's row to the `sides` card. It captures by reference, which works because it is
    // called only while this method runs.
    const auto sideRow = [&](const QString &term, const CompareSide &side, ColorToken tint) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(14);
        // With nothing to contrast, both tiles take the same secondary colour; otherwise each side
        // keeps the tint it was called with.
        auto *tile = new EmojiTile(side.emoji, unrelated ? ColorToken::TextSecondary : tint);
        tile->setObjectName(QStringLiteral("emojiTile"));
        row->addWidget(tile, 0, Qt::AlignTop);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(6);
        auto *word = selectable(plainLabel(upperFirst(term), 18, QFont::Bold, ColorToken::TextPrimary));
        word->setObjectName(QStringLiteral("term"));
        lines->addWidget(word);
        lines->addWidget(selectable(plainLabel(side.meaning, 15, QFont::Normal, ColorToken::TextSecondary)));
        if (!side.example.isEmpty()) {
            // Copied because the label keeps the callback below and runs it again later, long
            // after the reference `side` has gone out of scope.
            const QString example = side.example, translation = side.exampleTranslation;
            auto *line = mixedLabel(
                [example, translation]() -> QString {
                    QString html = QStringLiteral("<i>") + escaped(example) + QStringLiteral("</i>");
                    if (!translation.isEmpty())
                        html += escaped(QStringLiteral(" — ") + translation);
                    return html;
                },
                15);
            line->setObjectName(QStringLiteral("example"));
            lines->addWidget(line);
        }
        row->addLayout(lines, 1);
        sides->addLayout(row);
    };
    // Side `a` always goes with `from` and side `b` with `to`, here and in buildPlain(). Swapping
    // one of them would put a meaning under the wrong term.
    sideRow(m_result.from.word, d.a, ColorToken::Danger);
    auto *divider = new QHBoxLayout;
    divider->setContentsMargins(16, 0, 16, 0);
    divider->addWidget(new vesk::ui::Divider);
    sides->addLayout(divider);
    sideRow(m_result.to.word, d.b, ColorToken::Accent);
    column->addWidget(card);

    if (!d.memoryTip.isEmpty()) {
        QWidget *tip = nullptr;
        // For an unrelated pair the tip stands as a plain note beside an info icon, without the
        // bold "remember" prefix that the other branch puts in front.
        if (unrelated) {
            tip = new QWidget;
            auto *row = new QHBoxLayout(tip);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            row->addWidget(iconWidget(QStringLiteral("info.circle"), ColorToken::TextPrimary, 18), 0, Qt::AlignTop);
            row->addWidget(selectable(plainLabel(d.memoryTip, 16, QFont::Normal, ColorToken::TextPrimary)), 1);
        } else {
            const QString memoryTip = d.memoryTip;
            tip = mixedLabel(
                [memoryTip]() -> QString {
                    return QStringLiteral("<b>") + escaped(localized(QStringLiteral("compare.remember")) + QStringLiteral(": "))
                           + QStringLiteral("</b>") + escaped(memoryTip);
                },
                16);
        }
        tip->setObjectName(QStringLiteral("memoryTip"));
        column->addWidget(tip);
    }
}

// The layout for a result without details. Empty translations and an empty introduction are left
// out with their labels, so they leave no gaps in the spacing.
void CompareResultCard::buildPlain(QVBoxLayout *column)
{
    column->setSpacing(18);
    auto *terms = new QHBoxLayout;
    terms->setSpacing(10);
    const auto termCard = [](const CompareTerm &term) {
        auto *card = new vesk::ui::Card(vesk::ui::CardStyle{.radius = 16, .inset = 0.5});
        card->setObjectName(QStringLiteral("termCard"));
        card->setMinimumHeight(88);
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        auto *lines = new QVBoxLayout(card);
        lines->setContentsMargins(14, 14, 14, 14);
        lines->setSpacing(4);
        auto *word = new TermLabel(term.word, vesk::ui::systemFont(20, QFont::Black));
        word->setObjectName(QStringLiteral("term"));
        // These labels are not made by plainLabel(), which takes a colour token, so their text
        // colour has to be set here and again on each theme change.
        vesk::ui::followTheme(word, [word] {
            QPalette p = word->palette();
            p.setColor(QPalette::WindowText, Theme::textPrimary());
            word->setPalette(p);
        });
        lines->addWidget(word);
        if (!term.translation.isEmpty()) {
            auto *translation = new TermLabel(term.translation, vesk::ui::systemFont(13.5));
            vesk::ui::followTheme(translation, [translation] {
                QPalette p = translation->palette();
                p.setColor(QPalette::WindowText, Theme::textSecondary());
                translation->setPalette(p);
            });
            lines->addWidget(translation);
        }
        // Takes up the spare height, so the term and its translation stay at the top when the card
        // is taller than its text.
        lines->addStretch(1);
        return card;
    };
    terms->addWidget(termCard(m_result.from), 1);
    terms->addWidget(iconWidget(QStringLiteral("arrow.left.arrow.right"), ColorToken::TextSecondary, 18));
    terms->addWidget(termCard(m_result.to), 1);
    column->addLayout(terms);

    if (!m_result.intro.isEmpty()) {
        auto *intro = selectable(plainLabel(m_result.intro, 16, QFont::Normal, ColorToken::TextPrimary));
        intro->setObjectName(QStringLiteral("intro"));
        column->addWidget(intro);
    }
    auto *meanings = new QVBoxLayout;
    meanings->setSpacing(12);
    // Adds one line of the form "term = text" with a dot in front. The outer lambda may capture by
    // reference because it is used only in this method, but the inner one is kept by its label and
    // needs its own copies.
    const auto meaningLine = [&](const QString &term, const QString &text) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *bullet = new Dot;
        bullet->setObjectName(QStringLiteral("bullet"));
        auto *bulletColumn = new QVBoxLayout;
        // The top margin of 9 lowers the dot towards the first line of text, and the stretch below
        // keeps it there when the text wraps.
        bulletColumn->setContentsMargins(0, 9, 0, 0);
        bulletColumn->addWidget(bullet);
        bulletColumn->addStretch(1);
        row->addLayout(bulletColumn);
        auto *line = mixedLabel(
            [term, text]() -> QString {
                return QStringLiteral("<b>") + escaped(term) + QStringLiteral("</b>")
                       + colored(escaped(QStringLiteral(" = ")), ColorToken::TextSecondary) + escaped(text);
            },
            16);
        line->setObjectName(QStringLiteral("meaningLine"));
        row->addWidget(line, 1);
        meanings->addLayout(row);
    };
    meaningLine(m_result.from.word, m_result.a);
    meaningLine(m_result.to.word, m_result.b);
    column->addLayout(meanings);
}

// Changes only the button. The owner has to call it with false after a failure, or the learner
// could not try again.
void CompareResultCard::setDeleting(bool deleting)
{
    m_delete->setEnabled(!deleting);
}

void CompareResultCard::setDeleteError(const QString &text)
{
    m_deleteError->setText(text);
    m_deleteError->setVisible(!text.isEmpty());
}

QString CompareResultCard::deleteError() const
{
    // isVisible() also depends on the parents, so this returns an empty string while the card
    // itself is not on screen, even if an error text has been set.
    return m_deleteError->isVisible() ? m_deleteError->text() : QString();
}

} // namespace vesk::compare::ui
