/*
 * Shows a choice step and hands the learner's pick to the ChoiceStep it owns, which judges it and
 * says what may still be picked. The view keeps no answer state of its own: a row's click goes to
 * the rules, their change signal runs refresh(), and that sets the tints and opens or closes the
 * rows and Next from the rules alone. The result reaches the view's listeners after the cue. Apart
 * from that path, the word's card is looked up once and fills in the prompt when it comes.
 */
#include "training/ui/ChoiceStepView.h"

#include "core/i18n/Localization.h"
#include "ui/Row.h"
#include "ui/Theme.h"
#include "ui/fox/FoxCoach.h"
#include "wordcard/WordCardCache.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace vesk::training::ui {

using vesk::ui::ColorToken;
using vesk::ui::Theme;

namespace {

struct RowStyle
{
    // Goes to the wrapper around a row; the other values go to the TintedCell itself.
    static constexpr int margin = 16;
    static constexpr int padX = 16;
    static constexpr int padY = 12;
    static constexpr int minHeight = 54;
    static constexpr qreal fontSize = 16;
};

} // namespace

ChoiceStepView::ChoiceStepView(const TrainingStep &step, StepServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_rules(new ChoiceStep(step, this))
    , m_prompt(new PromptCard(step.word.word))
    , m_next(new NextButton)
{
    setObjectName(QStringLiteral("choiceStep"));
    m_prompt->setLabel(localized(QStringLiteral("training.pickTranslation")));
    m_prompt->setSpeakable(true);
    connect(m_prompt, &PromptCard::speak, this, [this] { speakWord(m_services, m_rules->word()); });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(10);
    column->addWidget(withMargins(m_prompt, 16, 4, 16, 14));
    for (const QString &option : m_rules->options()) {
        auto *row = new OptionRow(option);
        // Captured by value, because the lambda outlives the loop's reference. The option's text
        // is also the key by which the rules know the pick.
        connect(row, &QAbstractButton::clicked, this, [this, option] { m_rules->pick(option); });
        m_rows << row;
        column->addWidget(withMargins(row, RowStyle::margin, 0, RowStyle::margin, 0));
    }
    if (m_services.fox)
        column->addWidget(new vesk::ui::FoxCoach(170, *m_services.fox), 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(stepScrollArea(content, this), 1);
    // Next sits outside the scroll area, so it stays in view however long the options run.
    layout->addWidget(withMargins(m_next, 16, 4, 16, 8));
    connect(m_next, &QAbstractButton::clicked, this, &ChoiceStepView::next);

    connect(m_rules, &ChoiceStep::changed, this, &ChoiceStepView::refresh);
    connect(m_rules, &ChoiceStep::answered, this, [this](bool right) {
        m_services.cue(right);
        Q_EMIT answered(right);
    });
    refresh();
    lookUpCard();
}

void ChoiceStepView::setPaused(bool paused)
{
    m_rules->setPaused(paused);
}

QWidget *ChoiceStepView::answerControl() const
{
    for (OptionRow *row : m_rows)
        if (row->isEnabled())
            return row;
    return m_next->isEnabled() ? m_next : nullptr;
}

QCoro::Task<> ChoiceStepView::lookUpCard()
{
    if (!m_services.cards)
        co_return;
    // The view may be gone by the time the card comes, and the coroutine still resumes; after the
    // wait the view may be reached only through this pointer.
    QPointer<ChoiceStepView> self(this);
    auto card = co_await m_services.cards->lookupCard(m_rules->word().word);
    if (self && card)
        self->setCard(card);
}

void ChoiceStepView::setCard(const std::optional<wordcard::WordCardData> &card)
{
    if (!card) {
        m_prompt->setDetails(std::nullopt, std::nullopt);
        return;
    }
    const std::optional<QString> pos = card->extras ? card->extras->partOfSpeech : std::nullopt;
    // The UK pronunciation wins and the US one fills in for it; with neither, the prompt gets
    // none.
    m_prompt->setDetails(pos, card->pronunciationUk ? card->pronunciationUk : card->pronunciationUs);
}

void ChoiceStepView::refresh()
{
    // Next opens first, and the focus on a row about to close moves to it: a disabled widget
    // drops the focus, and the keyboard would be left with nothing.
    m_next->setEnabled(m_rules->canGoNext());
    const bool rowHadFocus = std::any_of(m_rows.cbegin(), m_rows.cend(), [](const OptionRow *row) { return row->hasFocus(); });
    // Focus that is not on a row stays where it is, and so does a row's focus while Next is still
    // closed.
    if (rowHadFocus && !m_rules->canPick() && m_next->isEnabled())
        m_next->setFocus(Qt::OtherFocusReason);
    for (OptionRow *row : std::as_const(m_rows)) {
        row->setTint(m_rules->tint(row->text()));
        row->setEnabled(m_rules->canPick());
    }
}

// ---- option row ----

OptionRow::OptionRow(const QString &option, QWidget *parent)
    : TintedCell(option, {RowStyle::padX, RowStyle::padY, RowStyle::minHeight, RowStyle::fontSize, Qt::AlignLeft, true}, parent)
{
}

} // namespace vesk::training::ui
