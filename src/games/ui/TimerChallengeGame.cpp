/*
 * Plays a round against the clock, with the state in TimerChallengeRules and a coroutine that
 * calls tick() once a second. The rules' changed signal drives the display: a new phase makes
 * render() build another page, and any other change only refreshes the play page in place. The
 * clock runs only while the screen is shown and the phase is Playing, so startRun(), appeared()
 * and disappeared() all start or stop it. Each clock has its own stop source, which keeps an old
 * coroutine from ticking into a later run.
 */
#include "games/ui/TimerChallengeGame.h"

#include "games/Delay.h"
#include "games/ui/GameParts.h"
#include "ui/AnswerOption.h"
#include "ui/Buttons.h"
#include "ui/FittedLabel.h"
#include "ui/GameGate.h"
#include "ui/GameHeader.h"
#include "ui/GameResultView.h"
#include "ui/Labels.h"
#include "ui/Panel.h"
#include "ui/ProgressStrip.h"
#include "ui/RoundIconButton.h"
#include "ui/ScoreBadge.h"
#include "ui/StreakCounter.h"
#include "ui/SystemFont.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <optional>

namespace vesk::games::ui {

namespace {

// Sleeps a second at a time, each measured from its own start, until the run ends or the clock
// is stopped (a stopped clock leaves the run as it is).
QCoro::Task<> runClock(QPointer<TimerChallengeGame> game, std::shared_ptr<std::stop_source> stop)
{
    // The pointer is tested first, since the other tests reach through it, and it turns null if
    // the screen is destroyed.
    while (game && !stop->stop_requested() && game->rules().phase() == TimerChallengeRules::Phase::Playing
           && game->rules().time() > 0) {
        // A second cut short isn't ticked. Stopping 0.6 s into it leaves the time as it was, and
        // the next clock begins with a whole second.
        const bool full = co_await Clock::instance().sleep(1s, stop->get_token());
        // Everything is checked again after the wait: the screen may have gone or the clock been
        // stopped while this was suspended.
        if (!full || stop->stop_requested() || !game)
            co_return;
        game->rules().tick();
    }
}

} // namespace

TimerChallengeGame::TimerChallengeGame(GameContext context, QWidget *parent)
    : GameView(context, TimerChallengeRules::wordCount, QStringLiteral("recognition"), parent)
    , m_rules(new TimerChallengeRules(rulesServices(), this))
{
    setObjectName(QStringLiteral("TimerChallengeGame"));
    // Ticks and answers within a phase don't rebuild the page, so the buttons and their focus
    // survive them.
    connect(m_rules, &GameRules::changed, this, [this] {
        if (m_rules->phase() != m_shownPhase)
            render();
        else
            refreshPlay();
    });
}

vesk::ui::ColorToken TimerChallengeGame::timeColor(int seconds)
{
    switch (TimerChallengeRules::timeLeft(seconds)) {
    case TimerChallengeRules::TimeLeft::Plenty: return vesk::ui::ColorToken::Success;
    case TimerChallengeRules::TimeLeft::Low: return vesk::ui::ColorToken::Warning;
    case TimerChallengeRules::TimeLeft::NearlyOut: break;
    }
    // Reached by NearlyOut through its break, which also gives every path a return value.
    return vesk::ui::ColorToken::Danger;
}

TimerChallengeGame::~TimerChallengeGame()
{
    // The coroutine isn't owned by the screen, so it has to be told to end.
    stopClock();
}

void TimerChallengeGame::appeared()
{
    // Remembered for startRun(), which starts no clock while the screen is away. startClock()
    // itself does nothing unless a run is in progress.
    m_shown = true;
    startClock();
}

void TimerChallengeGame::disappeared()
{
    m_shown = false;
    stopClock();
}

void TimerChallengeGame::startClock()
{
    // A second clock beside a running one would take two seconds off for each that passes.
    if (m_clock || m_rules->phase() != TimerChallengeRules::Phase::Playing)
        return;
    m_clock = std::make_shared<std::stop_source>();
    auto stop = m_clock;
    QPointer<TimerChallengeGame> self(this);
    // The pointer and stop source are parameters, not captures. A coroutine copies its parameters
    // into its own frame, while captures live in the lambda object, a temporary that is gone
    // before the first sleep ends.
    [](QPointer<TimerChallengeGame> self, std::shared_ptr<std::stop_source> stop) -> QCoro::Task<> {
        co_await runClock(self, stop);
        // Clears the member only if it is still this clock's. After a stop and a new start m_clock
        // holds another source, and resetting that would make a running clock look stopped.
        if (self && self->m_clock == stop)
            self->m_clock.reset();
    }(self, stop);
}

void TimerChallengeGame::stopClock()
{
    if (!m_clock)
        return;
    // Dropping the pointer alone wouldn't end anything, because the coroutine holds its own
    // reference to the source. The request has to come first.
    m_clock->request_stop();
    m_clock.reset();
}

void TimerChallengeGame::startRun()
{
    // The order matters: startClock() turns back if an old clock is still set or if the phase
    // isn't Playing yet. The page isn't drawn from here but through the changed signal.
    stopClock();
    m_rules->start();
    // A run begun while the screen is away gets its clock from appeared().
    if (m_shown)
        startClock();
}

QWidget *TimerChallengeGame::focusTarget() const
{
    // Start before a run, the first answer during one.
    if (m_start)
        return m_start;
    return firstOpen(m_options);
}

void TimerChallengeGame::render()
{
    m_options.clear();
    // These belong to the old page. A null m_start sends the focus to the answers, and a null
    // m_time makes refreshPlay() return early until buildPlay() has run.
    m_start = nullptr;
    m_time = nullptr;
    // Recorded before the gate can return, so the changed handler compares later phases with this
    // one.
    m_shownPhase = m_rules->phase();
    if (gateIfNeeded(vesk::ui::GameGate::minimumWords)) {
        update();
        return;
    }
    switch (m_rules->phase()) {
    case TimerChallengeRules::Phase::Idle: {
        auto *intro = new QWidget;
        auto *column = new QVBoxLayout(intro);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(14);
        column->addStretch(1);
        auto *badge = new vesk::ui::RoundIconButton(QStringLiteral("timer"), 96, 46, intro);
        // A button used as a picture: it lets the mouse through and takes no focus, which leaves
        // Start as the control to reach.
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->setFocusPolicy(Qt::NoFocus);
        badge->setColors(std::nullopt, vesk::ui::ColorToken::Accent);
        auto *circle = new vesk::ui::Panel(vesk::ui::ColorToken::Accent, 48);
        circle->setFill(vesk::ui::ColorToken::Accent, 0.1);
        circle->setFixedSize(96, 96);
        auto *circleLayout = new QVBoxLayout(circle);
        circleLayout->setContentsMargins(0, 0, 0, 0);
        circleLayout->addWidget(badge);
        column->addWidget(circle, 0, Qt::AlignHCenter);
        QLabel *title = vesk::ui::label(QStringLiteral("Beat the clock"), 30, QFont::Black, vesk::ui::ColorToken::TextPrimary);
        title->setAlignment(Qt::AlignHCenter);
        column->addWidget(title);
        QLabel *sub = vesk::ui::label(QStringLiteral("Answer as many as you can in %1 seconds").arg(TimerChallengeRules::duration),
                                14, QFont::Normal, vesk::ui::ColorToken::TextSecondary);
        sub->setAlignment(Qt::AlignHCenter);
        column->addWidget(sub);
        column->addSpacing(8);
        auto *start = new vesk::ui::PrimaryButton(QStringLiteral("\u25B6  Start"));
        start->setObjectName(QStringLiteral("start"));
        start->setFixedWidth(220);
        connect(start, &QAbstractButton::clicked, this, &TimerChallengeGame::startRun);
        column->addWidget(start, 0, Qt::AlignHCenter);
        column->addStretch(1);
        m_start = start;
        setContent(intro);
        break;
    }
    case TimerChallengeRules::Phase::Done: {
        const int s = m_rules->score();
        // One correct answer is enough for the happy fox; only a score of 0 gets the sad one.
        setContent(new vesk::ui::GameResultView(
            {s >= 1 ? vesk::FoxMood::Happy : vesk::FoxMood::Sad, QStringLiteral("Time's up!"),
             QStringLiteral("You got %1 correct").arg(s),
             m_rules->newBest() ? std::optional<QString>(QStringLiteral("NEW BEST")) : std::nullopt,
             QStringLiteral("Try again"), [this] { startRun(); }},
            *context().fox));
        break;
    }
    case TimerChallengeRules::Phase::Playing:
        buildPlay();
        break;
    }
    // The flash is painted on this widget, not on the page, so it needs a repaint of its own when
    // the phase changes.
    update();
}

void TimerChallengeGame::buildPlay()
{
    GamePage page = makeGamePage(false);
    // The values are placeholders, as refreshPlay() at the end of this method sets the real ones.
    auto *header = new vesk::ui::GameHeader(
        {.position = false, .streak = 0, .score = 0, .progress = 1.0, .stripGap = GameStyle::spacing});
    m_time = new QLabel;
    m_time->setObjectName(QStringLiteral("time"));
    m_time->setFont(vesk::ui::systemFont(18, QFont::Black));
    m_time->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->setLeading(m_time);
    m_streak = header->streak();
    m_score = header->score();
    m_progress = header->progress();
    page.column->addWidget(header);
    page.column->addSpacing(20 - GameStyle::spacing);
    page.column->addWidget(captionLabel(QStringLiteral("TRANSLATE"), nullptr));
    auto *word = new vesk::ui::FittedLabel(QString(), vesk::ui::systemFont(GameStyle::promptSize, QFont::Black), 0.5);
    word->setObjectName(QStringLiteral("prompt"));
    word->setAlignment(Qt::AlignHCenter);
    vesk::ui::followTheme(word, [word] {
        QPalette p = word->palette();
        p.setColor(QPalette::WindowText, vesk::ui::Theme::textPrimary());
        word->setPalette(p);
    });
    m_word = word;
    page.column->addWidget(word);
    page.column->addSpacing(20 - GameStyle::spacing);
    // One button for the right answer and one for each distractor. They are made once, without
    // text, and refreshPlay() fills them in for each round.
    for (int i = 0; i < TimerChallengeRules::distractors + 1; ++i) {
        auto *option = new vesk::ui::AnswerOption(QString());
        option->setObjectName(QStringLiteral("option%1").arg(i));
        connect(option, &QAbstractButton::clicked, this, [this, i] { pick(i); });
        page.column->addWidget(option);
        m_options.append(option);
    }
    page.column->addStretch(1);
    // Keeps the page from covering the tint that paintEvent() draws behind it.
    page.page->setAutoFillBackground(false);
    setContent(page.page);
    refreshPlay();
}

void TimerChallengeGame::refreshPlay()
{
    update(); // the tint behind the play screen
    // The changed signal can arrive while no play page is up, and the widgets below would then be
    // missing.
    if (!m_time || m_rules->phase() != TimerChallengeRules::Phase::Playing)
        return;
    const int t = m_rules->time();
    const QColor color = vesk::ui::Theme::color(timeColor(t));
    m_time->setText(QStringLiteral("\u23F1 %1s").arg(t));
    m_time->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 14px; padding: 8px 16px; }")
                              .arg(color.name(), vesk::ui::withAlpha(color, 0.15).name(QColor::HexArgb)));
    // The time without the clock sign: with 45 seconds left the label has the sign and "45s", the
    // property just "45s".
    m_time->setProperty("plainText", QStringLiteral("%1s").arg(t));
    // The share of the time still left, so the strip empties from 1 to 0 as the run goes on.
    m_progress->setFraction(double(t) / TimerChallengeRules::duration);
    m_progress->setColor(timeColor(t));
    m_streak->setStreak(m_rules->streak());
    m_score->setScore(m_rules->score());
    const std::optional<Question> &round = m_rules->round();
    m_word->setVisible(round.has_value());
    if (round) {
        // The cast holds because buildPlay() stores nothing but a FittedLabel in m_word.
        static_cast<vesk::ui::FittedLabel *>(m_word)->setFittedText(round->word.word);
        for (int i = 0; i < m_options.size(); ++i) {
            // A round may have fewer options than there are buttons; the spare ones are hidden,
            // and pick() turns down their index as well.
            const bool has = i < round->options.size();
            m_options[i]->setVisible(has);
            if (has)
                m_options[i]->setOptionText(round->options[i].translation);
        }
    }
}

void TimerChallengeGame::pick(int option)
{
    // A copy, because answer() is given parts of it and may replace the rules' round while it
    // works.
    const std::optional<Question> round = m_rules->round();
    if (!round || option >= round->options.size())
        return;
    if (!m_rules->answer(round->options.at(option), round->word))
        return;
    // Each pick clears the tint after its own 0.2 s, whatever picks came since.
    after(this, TimerChallengeRules::flashTime, [this] { m_rules->clearFlash(); });
}

void TimerChallengeGame::paintEvent(QPaintEvent *)
{
    // An empty flash means no tint, true the success colour and false the danger colour. Outside a
    // run it counts as empty, so a last answer doesn't tint the result page.
    const std::optional<bool> flash = m_rules->phase() == TimerChallengeRules::Phase::Playing ? m_rules->flash()
                                                                                            : std::nullopt;
    if (!flash)
        return;
    QPainter p(this);
    p.fillRect(rect(), vesk::ui::withAlpha(flash.value() ? vesk::ui::Theme::success() : vesk::ui::Theme::danger(), 0.1));
}

} // namespace vesk::games::ui
