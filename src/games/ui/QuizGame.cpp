/*
 * Shows a multiple-choice quiz whose questions, score and streak live in a QuizRules object, while
 * this screen turns that state into widgets. render() chooses between a gate, the result and a
 * question page. A click runs through pick(), which hands the answer to the rules, recolours the
 * page in place with refreshOptions(), and after a delay advances the rules and renders again.
 * Widget pointers kept here are filled in anew for each question page.
 */
#include "games/ui/QuizGame.h"

#include "games/Delay.h"
#include "games/ui/GameParts.h"
#include "ui/AnswerOption.h"
#include "ui/FittedLabel.h"
#include "ui/GameGate.h"
#include "ui/GameHeader.h"
#include "ui/GameResultView.h"
#include "ui/ProgressStrip.h"
#include "ui/ScoreBadge.h"
#include "ui/StreakCounter.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

#include <optional>

namespace vesk::games::ui {

QuizGame::QuizGame(GameContext context, QWidget *parent)
    : GameView(context, QuizRules::wordCount, QStringLiteral("recognition"), parent)
    , m_rules(new QuizRules(rulesServices(), 3, ShownText::Translation, this))
{
    setObjectName(QStringLiteral("QuizGame"));
}

void QuizGame::wordsLoaded()
{
    m_rules->buildQuestions();
}

QWidget *QuizGame::focusTarget() const
{
    return firstOpen(m_options);
}

void QuizGame::render()
{
    // These buttons belong to the page about to be replaced. With the index at -1, pick() and
    // refreshOptions() do nothing until buildQuestion() has put up a page.
    m_options.clear();
    m_shownIndex = -1;
    // An empty question list has to stop here too: buildQuestion() would read an element that
    // isn't there and divide by a count of zero.
    if (gateIfNeeded(vesk::ui::GameGate::minimumWords) || m_rules->questions().isEmpty()) {
        // A gate that gateIfNeeded() has just put up is kept, with its own state.
        if (!gate())
            setContent(new vesk::ui::GameGate(vesk::ui::GameGate::State::NotEnoughWords));
        return;
    }
    if (m_rules->finished()) {
        const int s = m_rules->score();
        const int n = m_rules->questionCount();
        vesk::ui::GameResult result{endMood(s, n), QStringLiteral("Quiz complete!"),
                              QStringLiteral("You scored %1 / %2").arg(s).arg(n), std::nullopt,
                              QStringLiteral("Play again"), [this] {
                                  // restart() must come first: render() goes by the rules' state,
                                  // and would draw the result again while they are still finished.
                                  m_rules->restart(storeWords());
                                  render();
                              }};
        setContent(new vesk::ui::GameResultView(std::move(result), *context().fox));
        return;
    }
    buildQuestion();
}

void QuizGame::buildQuestion()
{
    const Question &q = m_rules->questions().at(m_rules->index());
    const int n = m_rules->questionCount();
    GamePage page = makeGamePage(true);
    // The strip counts the questions already behind, the position the one on view. On the third of
    // 10 the index is 2, so the strip stands at 2 / 10 = 0.2 while the position is 3. The cast to
    // double keeps the division from rounding down to 0.
    auto *header = new vesk::ui::GameHeader({.streak = m_rules->streak(),
                                       .score = m_rules->score(),
                                       .progress = double(m_rules->index()) / n,
                                       .stripGap = GameStyle::spacing});
    header->setPosition(m_rules->index() + 1, n);
    m_position = header->position();
    m_streak = header->streak();
    m_score = header->score();
    m_progress = header->progress();
    page.column->addWidget(header);

    page.column->addSpacing(GameStyle::promptGap - GameStyle::spacing);
    page.column->addWidget(captionLabel(QStringLiteral("WHAT'S THE TRANSLATION?"), nullptr));
    auto *prompt = new vesk::ui::FittedLabel(q.word.word, vesk::ui::systemFont(GameStyle::promptSize, QFont::Black), 0.5);
    prompt->setObjectName(QStringLiteral("prompt"));
    prompt->setAlignment(Qt::AlignHCenter);
    vesk::ui::followTheme(prompt, [prompt] {
        QPalette p = prompt->palette();
        p.setColor(QPalette::WindowText, vesk::ui::Theme::textPrimary());
        prompt->setPalette(p);
    });
    m_prompt = prompt;
    page.column->addWidget(prompt);
    page.column->addSpacing(GameStyle::promptGap - GameStyle::spacing);

    for (int i = 0; i < q.options.size(); ++i) {
        auto *option = new vesk::ui::AnswerOption(q.options.at(i).translation);
        option->setObjectName(QStringLiteral("option%1").arg(i));
        // The button passes on only its place in the list, and pick() looks the option up by it,
        // so buttons must be added in the order of q.options.
        connect(option, &QAbstractButton::clicked, this, [this, i] { pick(i); });
        page.column->addWidget(option);
        m_options.append(option);
    }
    page.column->addStretch(1);
    // Set before refreshOptions(), which returns early on -1 and would leave the options without
    // their state.
    m_shownIndex = m_rules->index();
    setContent(page.page);
    refreshOptions();
}

void QuizGame::refreshOptions()
{
    if (m_shownIndex < 0 || m_shownIndex >= m_rules->questionCount())
        return;
    const Question &q = m_rules->questions().at(m_shownIndex);
    const bool answered = m_rules->selected().has_value();
    for (int i = 0; i < m_options.size() && i < q.options.size(); ++i) {
        m_options[i]->setState(optionLook(m_rules->optionState(q.options.at(i), q.word)));
        // One answer closes all the options, so a second click can't land during the delay.
        m_options[i]->setEnabled(!answered);
    }
    m_streak->setStreak(m_rules->streak());
    m_score->setScore(m_rules->score());
}

void QuizGame::pick(int option)
{
    // Drops a click when the page isn't showing the rules' current question.
    if (m_shownIndex != m_rules->index() || m_shownIndex >= m_rules->questionCount())
        return;
    // A copy, so that the word and options stay valid whatever answer() does to the rules' list.
    const Question q = m_rules->questions().at(m_shownIndex);
    if (option >= q.options.size() || !m_rules->answer(q.options.at(option), q.word))
        return;
    refreshOptions();
    // The delay leaves the coloured answer on view. advance() then moves the index, or finishes
    // the quiz, before render() reads it.
    after(this, QuizRules::advanceDelay, [this] {
        m_rules->advance();
        render();
    });
}

} // namespace vesk::games::ui
