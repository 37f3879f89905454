/*
 * Plays through example sentences with the word cut out, one attempt at each. wordsLoaded() has
 * the rules choose the sentences, and render() then shows a gate, an empty notice, the result or
 * the page from buildSentence(). A submitted answer is judged by the rules, whose changed signal
 * makes refresh() redraw the sentence, field and button from the current result. After a pause
 * submit() advances the rules and renders the next page.
 */
#include "games/ui/FillBlankGame.h"

#include "core/text/Text.h"
#include "games/Delay.h"
#include "games/ui/GameParts.h"
#include "ui/Buttons.h"
#include "ui/GameHeader.h"
#include "ui/GameResultView.h"
#include "ui/Labels.h"
#include "ui/Panel.h"
#include "ui/StreakCounter.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>

namespace vesk::games::ui {

FillBlankGame::FillBlankGame(GameContext context, QWidget *parent)
    : GameView(context, FillBlankRules::wordCount, QStringLiteral("recall"), parent)
    , m_rules(new FillBlankRules(rulesServices(), this))
{
    setObjectName(QStringLiteral("FillBlankGame"));
    connect(m_rules, &GameRules::changed, this, &FillBlankGame::refresh);
}

// The sentences have to be chosen before render() runs, since an empty list there brings up the
// empty notice.
void FillBlankGame::wordsLoaded()
{
    m_rules->chooseSentences();
}

void FillBlankGame::render()
{
    // With m_field null and the index at -1, refresh() and submit() do nothing until a new
    // sentence page is complete.
    m_field = nullptr;
    m_check = nullptr;
    m_sentence = nullptr;
    m_empty = nullptr;
    m_shownIndex = -1;
    // This game has no lower limit: one sentence is enough to play.
    if (gateIfNeeded(0))
        return;
    // Tested before finished(), so having no sentences gives the notice and not a result of 0 / 0.
    if (m_rules->sentences().isEmpty()) {
        m_empty = emptyNotice(emptyMessage());
        setContent(m_empty);
        return;
    }
    if (m_rules->finished()) {
        const int s = m_rules->score();
        const int n = int(m_rules->sentences().size());
        setContent(new vesk::ui::GameResultView({endMood(s, n), QStringLiteral("All done!"),
                                           QStringLiteral("%1 / %2 correct").arg(s).arg(n), std::nullopt,
                                           std::nullopt, {}},
                                          *context().fox));
        return;
    }
    buildSentence();
}

void FillBlankGame::buildSentence()
{
    // Dereferenced without a test: render() calls this only after ruling out an empty list and a
    // finished round.
    const GameWord w = *m_rules->current();
    const int n = int(m_rules->sentences().size());
    GamePage page = makeGamePage(true);
    auto *header = new vesk::ui::GameHeader({.streak = m_rules->streak(),
                                       .progress = double(m_rules->index()) / n,
                                       .stripGap = GameStyle::spacing});
    header->setPosition(m_rules->index() + 1, n);
    m_streak = header->streak();
    page.column->addWidget(header);
    QLabel *caption = captionLabel(QStringLiteral("FILL IN THE BLANK"), nullptr);
    caption->setAlignment(Qt::AlignLeft);
    page.column->addWidget(caption);

    auto *hint = new vesk::ui::Panel(vesk::ui::ColorToken::Background, 16);
    hint->setObjectName(QStringLiteral("hintCard"));
    hint->setFrameShape(QFrame::NoFrame);
    auto *hintColumn = new QVBoxLayout(hint);
    hintColumn->setContentsMargins(16, 16, 16, 16);
    hintColumn->setSpacing(4);
    hintColumn->addWidget(vesk::ui::label(QStringLiteral("HINT"), 11, QFont::Bold, vesk::ui::ColorToken::TextSecondary));
    QLabel *translation = vesk::ui::label(w.translation, 18, QFont::DemiBold, vesk::ui::ColorToken::TextPrimary);
    translation->setObjectName(QStringLiteral("hint"));
    hintColumn->addWidget(translation);
    // The #hintCard selector keeps the border to the panel itself; a rule without a selector would
    // also apply to the labels inside it.
    hint->setStyleSheet(QStringLiteral("#hintCard { border: 1px solid %1; border-radius: 16px; }")
                            .arg(vesk::ui::Theme::border().name()));
    page.column->addWidget(hint);

    m_sentence = new QLabel;
    m_sentence->setObjectName(QStringLiteral("sentence"));
    m_sentence->setWordWrap(true);
    m_sentence->setTextFormat(Qt::RichText);
    m_sentence->setFont(vesk::ui::systemFont(20));
    page.column->addWidget(m_sentence);

    m_field = answerField(nullptr);
    connect(m_field, &QLineEdit::returnPressed, this, &FillBlankGame::submit);
    connect(m_field, &QLineEdit::textChanged, this, &FillBlankGame::refresh);
    page.column->addWidget(m_field);
    auto *check = new vesk::ui::PrimaryButton(QStringLiteral("Check"));
    check->setObjectName(QStringLiteral("check"));
    connect(check, &QAbstractButton::clicked, this, &FillBlankGame::submit);
    m_check = check;
    page.column->addWidget(check);
    page.column->addStretch(1);
    m_shownIndex = m_rules->index();
    setContent(page.page);
    refresh();
}

void FillBlankGame::refresh()
{
    // A change can arrive between advance() and render(), when the page still belongs to the
    // previous sentence, or when no sentence is left; both are skipped.
    if (!m_field || m_shownIndex != m_rules->index() || !m_rules->current())
        return;
    const GameWord w = *m_rules->current();
    const FillBlankRules::Result result = m_rules->result();
    const auto [before, after] = FillBlankRules::pieces(w.example);
    // The sentence is built from escaped pieces; only the blank is marked up.
    const QString blank = result == FillBlankRules::Result::Idle ? QStringLiteral("_____") : w.word;
    // The five strings go in through one arg() call, which fills the places in a single pass.
    // Chained calls would take a "%2" inside an example sentence for a placeholder.
    m_sentence->setText(QStringLiteral("<div style=\"color:%1; line-height:130%\">%2<b style=\"color:%3\">%4</b>%5</div>")
                            .arg(vesk::ui::Theme::textPrimary().name(), before.toHtmlEscaped(), vesk::ui::Theme::accent().name(),
                                 blank.toHtmlEscaped(), after.toHtmlEscaped()));
    m_sentence->setAccessibleName(before + blank + after);
    setFieldTint(m_field, result == FillBlankRules::Result::Correct ? vesk::ui::ColorToken::Success
                          : result == FillBlankRules::Result::Wrong ? vesk::ui::ColorToken::Danger
                                                                    : vesk::ui::ColorToken::Border);
    m_field->setEnabled(result == FillBlankRules::Result::Idle);
    auto *check = static_cast<vesk::ui::PrimaryButton *>(m_check);
    check->setText(result == FillBlankRules::Result::Idle      ? QStringLiteral("Check")
                   : result == FillBlankRules::Result::Correct ? QStringLiteral("Correct!")
                                                               : QStringLiteral("Answer: ") + w.word);
    check->setEnabled(result == FillBlankRules::Result::Idle && !text::trimmedWhitespace(m_field->text()).isEmpty());
    m_streak->setStreak(m_rules->streak());
}

void FillBlankGame::submit()
{
    // A refused answer starts no timer. An accepted one is followed by the pause in which
    // refresh() shows the verdict, and only then do the rules move on.
    if (!m_field || !m_rules->check(m_field->text()))
        return;
    after(this, FillBlankRules::advanceDelay, [this] {
        m_rules->advance();
        render();
    });
}

} // namespace vesk::games::ui
