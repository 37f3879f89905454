/*
 * Holds a word chip that measures and paints itself, and the game screen that sets such chips out
 * in a flowing box under a translation. The game's state lives in TapWordRules, and render() turns
 * it into a gate, a result or a round. A tap runs through pick(), which hands the answer to the
 * rules, tints the chips through refreshChips(), and after a delay advances the rules and renders
 * the next page.
 */
#include "games/ui/TapWordGame.h"

#include "games/Delay.h"
#include "games/ui/GameParts.h"
#include "ui/Card.h"
#include "ui/FittedLabel.h"
#include "ui/FlowLayout.h"
#include "ui/GameGate.h"
#include "ui/GameHeader.h"
#include "ui/GameResultView.h"
#include "ui/HoverButton.h"
#include "ui/Labels.h"
#include "ui/ProgressStrip.h"
#include "ui/StreakCounter.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <optional>

#include <cmath>

namespace vesk::games::ui {

namespace {
struct ChipStyle
{
    static constexpr int padX = 20;
    static constexpr int padY = 12;
    static constexpr qreal radius = 16;
    static constexpr qreal stroke = 2;
    static constexpr qreal font = 16;
    static constexpr qreal tintFill = 0.12;
    static constexpr int spacing = 12;
    static constexpr qreal promptSize = 36;
};

// Goes through AnswerOption's own tint, so chips and answer options share their colours. An empty
// result means an untinted chip, which paintEvent() draws in the plain card colours.
std::optional<vesk::ui::ColorToken> chipTint(OptionState state)
{
    return vesk::ui::AnswerOption::tint(optionLook(state));
}
} // namespace

// ---- TapChip ----

TapChip::TapChip(const QString &word, QWidget *parent) : vesk::ui::HoverButton(parent), m_word(word)
{
    setObjectName(QStringLiteral("TapChip"));
    setText(word);
    setAccessibleName(word);
    setFocusPolicy(Qt::StrongFocus);
    // Maximum lets a chip shrink below its hint when a row is too narrow, but never grow past it,
    // so a short word keeps a small chip.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void TapChip::setState(OptionState state)
{
    // refreshChips() sets the state on each chip in turn, and the ones that haven't changed skip
    // the repaint.
    if (state == m_state)
        return;
    m_state = state;
    update();
}

QSize TapChip::sizeHint() const
{
    // Measured as painted, on this widget's screen, and rounded up: a chip is never a fraction
    // of a pixel too narrow for its word.
    const QFontMetricsF fm(vesk::ui::systemFont(ChipStyle::font, QFont::Bold), this);
    // A word 40.3 px wide and 19.2 px high gives 41 + 1 + 40 = 82 by 20 + 24 = 44. The extra pixel
    // keeps a word that just fits from being elided.
    return {int(std::ceil(fm.horizontalAdvance(m_word))) + 1 + 2 * ChipStyle::padX,
            int(std::ceil(fm.height())) + 2 * ChipStyle::padY};
}

QSize TapChip::minimumSizeHint() const
{
    const QFontMetricsF fm(vesk::ui::systemFont(ChipStyle::font, QFont::Bold), this);
    const int ellipsis = int(std::ceil(fm.horizontalAdvance(QStringLiteral("\u2026"))));
    // Room for the padding and an ellipsis, but no more than the full hint. With an ellipsis of 12
    // px the floor is 40 + 12 + 1 = 53; a word only 5 px wide has a hint of 5 + 1 + 40 = 46, and
    // 46 is then the minimum.
    return {std::min(sizeHint().width(), 2 * ChipStyle::padX + ellipsis + 1), sizeHint().height()};
}

void TapChip::resizeEvent(QResizeEvent *event)
{
    vesk::ui::HoverButton::resizeEvent(event);
    // Whether the word is elided depends on the width, so the tool tip is decided again at each
    // resize. An empty string takes it away once the word fits.
    setToolTip(elided() ? m_word : QString());
}

void TapChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const std::optional<vesk::ui::ColorToken> tint = chipTint(m_state);
    QColor fill = tint ? vesk::ui::withAlpha(vesk::ui::Theme::color(*tint), ChipStyle::tintFill) : vesk::ui::Theme::background();
    // Hover and press show only on an untinted, enabled chip, so they can't cover the colours of
    // an answer. Press is tested first, because a pressed chip is usually hovered as well.
    if (!tint && isEnabled() && (isDown() || isHovered()))
        fill = isDown() ? vesk::ui::Theme::border() : vesk::ui::Theme::fill();
    QColor stroke = tint ? vesk::ui::Theme::color(*tint) : vesk::ui::Theme::border();
    // Focus gives way to the tint too: after an answer the border tells the result.
    if (!tint && hasFocus())
        stroke = vesk::ui::Theme::accent();
    vesk::ui::paintCard(p, QRectF(rect()), {.radius = ChipStyle::radius, .fill = fill, .border = stroke, .borderWidth = ChipStyle::stroke});
    p.setFont(vesk::ui::systemFont(ChipStyle::font, QFont::Bold));
    p.setPen(tint ? vesk::ui::Theme::color(*tint) : vesk::ui::Theme::textPrimary());
    // The same side padding as in sizeHint(), so a chip at its full width has room for the whole
    // word and elidedText() leaves it unchanged.
    const QRect text = rect().adjusted(ChipStyle::padX, 0, -ChipStyle::padX, 0);
    p.drawText(text, Qt::AlignCenter, p.fontMetrics().elidedText(m_word, Qt::ElideRight, text.width()));
}

// ---- TapWordGame ----

TapWordGame::TapWordGame(GameContext context, QWidget *parent)
    : GameView(context, QuizRules::wordCount, QStringLiteral("recognition"), parent)
    , m_rules(new TapWordRules(rulesServices(), this))
{
    setObjectName(QStringLiteral("TapWordGame"));
}

void TapWordGame::wordsLoaded()
{
    m_rules->buildQuestions();
}

QWidget *TapWordGame::focusTarget() const
{
    return firstOpen(m_chips);
}

void TapWordGame::render()
{
    // Forgets the old round before its page is replaced. The index of -1 makes refreshChips() and
    // pick() return early while a gate or the result is up.
    m_chips.clear();
    m_chipBox = nullptr;
    m_shownIndex = -1;
    if (gateIfNeeded(vesk::ui::GameGate::minimumWords))
        return;
    // Enough words may still yield no questions, and buildRound() would then read past the end of
    // an empty list.
    if (m_rules->questions().isEmpty()) {
        setContent(new vesk::ui::GameGate(vesk::ui::GameGate::State::NotEnoughWords));
        return;
    }
    if (m_rules->finished()) {
        const int s = m_rules->score();
        const int n = m_rules->questionCount();
        setContent(new vesk::ui::GameResultView({endMood(s, n), QStringLiteral("Nice tapping!"),
                                           QStringLiteral("%1 / %2 correct").arg(s).arg(n), std::nullopt,
                                           QStringLiteral("Play again"),
                                           [this] {
                                               // The rules must be restarted before render(), which
                                               // would otherwise find them finished and show this
                                               // result again.
                                               m_rules->restart(storeWords());
                                               render();
                                           }},
                                          *context().fox));
        return;
    }
    buildRound();
}

void TapWordGame::buildRound()
{
    const Question &q = m_rules->questions().at(m_rules->index());
    GamePage page = makeGamePage(false);
    // The header is given only the streak here, since the score has its own line at the bottom of
    // the page.
    auto *header = new vesk::ui::GameHeader({.streak = m_rules->streak()}, page.page);
    header->setPosition(m_rules->index() + 1, m_rules->questionCount());
    m_streak = header->streak();
    page.column->addWidget(header);

    page.column->addSpacing(GameStyle::promptGap - GameStyle::spacing);
    page.column->addWidget(captionLabel(QStringLiteral("TAP THE CORRECT WORD FOR"), nullptr));
    auto *prompt = new vesk::ui::FittedLabel(q.word.translation, vesk::ui::systemFont(ChipStyle::promptSize, QFont::Black), 0.5);
    prompt->setObjectName(QStringLiteral("prompt"));
    prompt->setMaxLines(2);
    prompt->setAlignment(Qt::AlignHCenter);
    vesk::ui::followTheme(prompt, [prompt] {
        QPalette p = prompt->palette();
        p.setColor(QPalette::WindowText, vesk::ui::Theme::textPrimary());
        prompt->setPalette(p);
    });
    page.column->addWidget(prompt);
    page.column->addSpacing(GameStyle::promptGap - GameStyle::spacing);

    m_chipBox = new QWidget;
    m_chipBox->setObjectName(QStringLiteral("chips"));
    auto *flow = new vesk::ui::FlowLayout(ChipStyle::spacing, m_chipBox);
    flow->setContentsMargins(0, 0, 0, 0);
    // Chips are created in the order of q.options, so index i means the same in m_chips, in the
    // options and in pick().
    for (int i = 0; i < q.options.size(); ++i) {
        auto *chip = new TapChip(q.options.at(i).word, m_chipBox);
        connect(chip, &QAbstractButton::clicked, this, [this, i] { pick(i); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    page.column->addWidget(m_chipBox);
    page.column->addStretch(1);
    // Starts empty because refreshChips() writes the text, both at the end of this method and
    // after an answer.
    m_score = vesk::ui::themedLabel(QString(), 12, QFont::Normal, vesk::ui::ColorToken::TextSecondary, page.page);
    m_score->setObjectName(QStringLiteral("score"));
    m_score->setAlignment(Qt::AlignHCenter);
    page.column->addWidget(m_score);
    // Must be set before refreshChips(), which takes its question from this index.
    m_shownIndex = m_rules->index();
    setContent(page.page);
    refreshChips();
}

void TapWordGame::refreshChips()
{
    // Without a round on view there is no question to read, and m_streak and m_score don't belong
    // to the current page.
    if (m_shownIndex < 0 || m_shownIndex >= m_rules->questionCount())
        return;
    const Question &q = m_rules->questions().at(m_shownIndex);
    const bool answered = m_rules->selected().has_value();
    for (int i = 0; i < m_chips.size() && i < q.options.size(); ++i) {
        m_chips[i]->setState(m_rules->optionState(q.options.at(i), q.word));
        // The first answer disables the whole set, so the round can't be answered twice while the
        // delay runs.
        m_chips[i]->setEnabled(!answered);
    }
    m_streak->setStreak(m_rules->streak());
    m_score->setText(QStringLiteral("Score: %1").arg(m_rules->score()));
}

void TapWordGame::pick(int chip)
{
    // A tap counts only while the round on view is the rules' current one.
    if (m_shownIndex != m_rules->index() || m_shownIndex >= m_rules->questionCount())
        return;
    // Copied, not referenced, so the question outlasts any change answer() makes to the rules'
    // list.
    const Question q = m_rules->questions().at(m_shownIndex);
    if (chip >= q.options.size() || !m_rules->answer(q.options.at(chip), q.word))
        return;
    refreshChips();
    // Leaves the tints on view for a moment. The index has to move before render(), or the same
    // round would be built again.
    after(this, TapWordRules::advanceDelay, [this] {
        m_rules->advance();
        render();
    });
}

} // namespace vesk::games::ui
