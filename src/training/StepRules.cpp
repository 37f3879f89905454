/*
 * Keeps the state of a choice, match or recall step and decides what each input does to it. A
 * learner's input first passes a guard that refuses it during a pause or once that move is
 * settled; then the state changes, and changed() goes out before the signal that reports the
 * outcome. Tints, texts and the banner are worked out from the state on each call, so a view only
 * has to read them again after changed().
 */
#include "training/StepRules.h"

#include "core/i18n/Localization.h"
#include "core/text/Text.h"
#include "training/RecallTips.h"
#include "training/Shuffle.h"
#include "training/StepBuilder.h"
#include "core/fox/FoxReactionPort.h"

namespace vesk::training {
namespace {

constexpr double kFoxSettle = 1.8;

} // namespace

// ---- choice ----

ChoiceStep::ChoiceStep(const TrainingStep &step, QObject *parent)
    : QObject(parent)
    , m_word(step.word)
    , m_options(step.options)
    , m_answer(step.answer)
{
}

void ChoiceStep::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    Q_EMIT changed();
}

bool ChoiceStep::pick(const QString &option)
{
    if (!canPick())
        return false;
    // Stored before the signals go out, so a handler that calls pick() again is refused and
    // answered() can't fire twice.
    m_picked = option;
    Q_EMIT changed();
    Q_EMIT answered(option == m_answer);
    return true;
}

Tint ChoiceStep::tint(const QString &option) const
{
    if (!m_picked)
        return Tint::None;
    // Tested before the picked option, so a right pick isn't drawn red. With answer a and pick b:
    // a is green, b red, c plain.
    if (option == m_answer)
        return Tint::Success;
    if (option == *m_picked)
        return Tint::Danger;
    return Tint::None;
}

// ---- match ----

MatchStep::MatchStep(QList<words::Word> words, FoxReactionPort &fox, QRandomGenerator &rng, QObject *parent)
    : QObject(parent)
    , m_words(std::move(words))
    , m_right(m_words)
    , m_fox(fox)
{
    shuffle(m_right, rng);
}

QString MatchStep::rightText(const words::Word &word)
{
    return stepTranslation(word);
}

void MatchStep::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    Q_EMIT changed();
}

const words::Word *MatchStep::find(const QString &id) const
{
    for (const words::Word &w : m_words)
        if (w.id == id)
            return &w;
    return nullptr;
}

bool MatchStep::pairs(const QString &leftId, const QString &rightId) const
{
    if (leftId == rightId)
        return true;
    const words::Word *left = find(leftId);
    const words::Word *right = find(rightId);
    if (!left || !right)
        return false;
    // An empty key never matches, or two words whose translations normalise to nothing would pair
    // with each other.
    const QString leftKey = words::normalizeAnswer(rightText(*left));
    if (!leftKey.isEmpty() && leftKey == words::normalizeAnswer(rightText(*right)))
        return true;
    // Case and outer white space don't count: " Bank" and "bank" are one word here, so either
    // translation fits.
    const QString leftWord = text::trimmedWhitespaceAndNewlines(left->word).toLower();
    return !leftWord.isEmpty() && leftWord == text::trimmedWhitespaceAndNewlines(right->word).toLower();
}

void MatchStep::pickLeft(const QString &id)
{
    if (!leftEnabled(id) || !find(id))
        return;
    m_selected = id;
    Q_EMIT changed();
}

void MatchStep::pickRight(const QString &id)
{
    if (!m_selected || m_paused || rightMatched(id) || !find(id))
        return;
    // Copied before the reset, which destroys the stored id. Right or wrong, the try uses the
    // selection up, so the next one starts on the left.
    const QString left = *m_selected;
    m_selected.reset();
    if (pairs(left, id)) {
        // Two sets, because look-alike words may pair crosswise: left A with right B leaves left B
        // and right A still to be paired. Each pair adds one id to each side, so the left count
        // alone tells when the step is solved.
        m_matchedLeft.insert(left);
        m_matchedRight.insert(id);
        m_fox.react(FoxMood::Happy, FoxMood::Idle, kFoxSettle);
        Q_EMIT changed();
        Q_EMIT pairMatched();
        if (isSolved()) {
            QList<MatchResult> results;
            // Nothing is taken out of m_missed, so a word paired at the second attempt still
            // reports firstTry as false.
            for (const words::Word &w : std::as_const(m_words))
                results.append({w, !m_missed.contains(w.id)});
            Q_EMIT solved(results);
        }
        return;
    }
    const bool newMiss = !m_missed.contains(left);
    m_missed.insert(left);
    m_fox.react(FoxMood::Sad, FoxMood::Idle, kFoxSettle);
    m_wrongPair = std::make_pair(left, id);
    Q_EMIT changed();
    if (newMiss)
        Q_EMIT wordMissed();
    // Each wrong pair starts its own wait; whichever ends first clears the red look.
    clearWrongPairLater();
}

QCoro::Task<> MatchStep::clearWrongPairLater()
{
    // The step may be deleted during the wait, so it is reached only through this guarded pointer
    // afterwards. With wrong pairs at 0 and 300 ms, the first wait clears the second pair at 500
    // ms and the second wait finds nothing left.
    QPointer<MatchStep> self(this);
    co_await Clock::instance().sleep(wrongPairShown);
    if (!self || !self->m_wrongPair)
        co_return;
    self->m_wrongPair.reset();
    Q_EMIT self->changed();
}

Tint MatchStep::leftTint(const QString &id) const
{
    if (leftMatched(id))
        return Tint::Success;
    // Red goes before the accent: a left word picked again while its wrong pair still shows stays
    // red until then.
    if (m_wrongPair && m_wrongPair->first == id)
        return Tint::Danger;
    if (m_selected == id)
        return Tint::Accent;
    return Tint::None;
}

Tint MatchStep::rightTint(const QString &id) const
{
    if (rightMatched(id))
        return Tint::Success;
    if (m_wrongPair && m_wrongPair->second == id)
        return Tint::Danger;
    return Tint::None;
}

// ---- recall ----

RecallStep::RecallStep(words::Word word, words::RecallDirection direction, FoxReactionPort &fox, QObject *parent)
    : QObject(parent)
    , m_word(std::move(word))
    , m_direction(direction)
    , m_fox(fox)
    , m_variants(words::translationVariants(m_word.translation))
{
}

// The card may come late: check() and tips() read it anew on each call, so it counts from then on.
void RecallStep::setCard(std::optional<wordcard::WordCardData> card)
{
    m_card = std::move(card);
    Q_EMIT changed();
}

void RecallStep::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    Q_EMIT changed();
}

void RecallStep::setGain(std::optional<qint64> gain)
{
    if (gain == m_gain)
        return;
    m_gain = gain;
    Q_EMIT changed();
}

bool RecallStep::canCheck(const QString &input) const
{
    return !isAnswered() && !m_paused && !text::trimmedWhitespace(input).isEmpty();
}

RecallStep::Check RecallStep::check(const QString &input)
{
    if (!canCheck(input))
        return Check::Ignored;
    if (isAnswerAccepted(input, acceptedAnswers(m_word, m_card, m_direction), m_direction)) {
        finish(QStringLiteral("correct"));
        return Check::Correct;
    }
    ++m_mistakes;
    m_wrongHint = true;
    m_fox.react(FoxMood::Sad, FoxMood::Idle, 1.8);
    m_shaking = true;
    Q_EMIT changed();
    Q_EMIT mistake();
    // Never cancelled: after two quick mistakes the hint goes 1.4 s after the first.
    wrongHintSequence();
    return Check::Wrong;
}

// One mistake runs two waits: the shaking stops after 250 ms and the hint goes 1150 ms later, at
// 1400 ms. The step may be deleted in either, so the pointer is tested after both.
QCoro::Task<> RecallStep::wrongHintSequence()
{
    QPointer<RecallStep> self(this);
    co_await Clock::instance().sleep(shakeFor);
    if (!self)
        co_return;
    self->m_shaking = false;
    Q_EMIT self->changed();
    co_await Clock::instance().sleep(hintAfterShake);
    if (!self)
        co_return;
    self->m_wrongHint = false;
    Q_EMIT self->changed();
}

void RecallStep::useTip()
{
    if (!canTip())
        return;
    ++m_tipsUsed;
    Q_EMIT changed();
}

void RecallStep::finish(const QString &outcome)
{
    // The first outcome stands: a later call, or one during a pause, changes nothing and emits
    // nothing.
    if (!canGiveUp())
        return;
    m_result = outcome;
    m_wrongHint = false;
    Q_EMIT changed();
    Q_EMIT answered({outcome, m_tipsUsed, m_mistakes});
}

TipContent RecallStep::tips() const
{
    return tipContent(m_word, m_card, m_tipsUsed, m_direction);
}

QString RecallStep::promptWord() const
{
    return m_direction == words::RecallDirection::ToNative ? m_word.word : m_variants.primary;
}

std::optional<QString> RecallStep::promptLabel() const
{
    if (m_direction == words::RecallDirection::ToEnglish)
        return localized(QStringLiteral("training.writeInEnglish"));
    return std::nullopt;
}

std::optional<QString> RecallStep::promptSubtitle() const
{
    // The note goes with the translation: under the prompt here, but beside the answer, through
    // answerNote(), when the translation is what is asked for.
    return m_direction == words::RecallDirection::ToEnglish ? m_variants.note : std::nullopt;
}

QString RecallStep::answerText() const
{
    if (m_direction == words::RecallDirection::ToEnglish)
        return m_word.word;
    return acceptedAnswers(m_word, m_card, m_direction).join(QStringLiteral(" · "));
}

std::optional<QString> RecallStep::answerNote() const
{
    return m_direction == words::RecallDirection::ToNative ? m_variants.note : std::nullopt;
}

Tint RecallStep::fieldTint() const
{
    if (m_result == QLatin1String("correct"))
        return Tint::Success;
    if (m_result)
        return Tint::Warning;
    return m_wrongHint ? Tint::Danger : Tint::None;
}

std::optional<RecallStep::Banner> RecallStep::banner() const
{
    if (!m_result) {
        if (m_wrongHint)
            return Banner{localized(QStringLiteral("training.feedbackIncorrect")), Tint::Danger};
        return std::nullopt;
    }
    if (*m_result == QLatin1String("correct")) {
        // The gain can arrive after the answer, through setGain(), so the title may start plain
        // and get its number later; a gain below 1 keeps it plain.
        if (m_gain && *m_gain >= 1)
            return Banner{localized(QStringLiteral("training.feedbackCorrectGain"), {{QStringLiteral("gain"), *m_gain}}),
                          Tint::Success};
        return Banner{localized(QStringLiteral("training.feedbackCorrect")), Tint::Success};
    }
    if (*m_result == QLatin1String("revealed"))
        return Banner{localized(QStringLiteral("training.feedbackAnswer")), Tint::Warning};
    return Banner{localized(QStringLiteral("training.feedbackAccepted")), Tint::Warning};
}

QString RecallStep::letterPattern(const QString &first, std::optional<int> length)
{
    // The first letter fills one place, so a length of 5 gives four blanks. An unknown length
    // counts as 1 and a length of 0 is held at no blanks: both give the letter and a space.
    return first + QLatin1Char(' ') + QStringLiteral("_ ").repeated(std::max(0, length.value_or(1) - 1));
}

} // namespace vesk::training
