#pragma once

#include "core/time/Clock.h"
#include "training/TrainingModel.h"
#include "wordcard/WordCardRecords.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>

namespace vesk {
class FoxReactionPort;
}

// The rules of the three kinds of training step, apart from any widget: what the learner may do,
// what each action changes, and the one answer each step hands on. A step view shows one of
// these and forwards the learner's clicks; the session runner reports the answers. Waits run on
// the program's clock (Clock), so tests drive them in virtual time.
namespace vesk::training {

// The colour a cell, row or field is drawn in.
enum class Tint { None, Accent, Success, Warning, Danger };

// ---- choice ----

// Pick the translation of a word among a few options. One pick, final; none while paused.
class ChoiceStep : public QObject
{
    Q_OBJECT
public:
    explicit ChoiceStep(const TrainingStep &step, QObject *parent = nullptr);

    const words::Word &word() const { return m_word; }
    const QStringList &options() const { return m_options; }
    const QString &answer() const { return m_answer; }
    const std::optional<QString> &picked() const { return m_picked; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);

    // Takes the pick unless one was made or the session is paused; emits answered() once.
    bool pick(const QString &option);
    bool canPick() const { return !m_picked && !m_paused; }
    bool canGoNext() const { return m_picked.has_value(); }
    // The right option turns green once anything is picked; a wrong pick turns red.
    Tint tint(const QString &option) const;

Q_SIGNALS:
    void changed();
    void answered(bool right);

private:
    words::Word m_word;
    QStringList m_options;
    QString m_answer;
    std::optional<QString> m_picked;
    bool m_paused = false;
};

// ---- match ----

struct MatchResult
{
    words::Word word;
    bool firstTry = true;
};

// Pair English words (left, in the given order) with their translations (right, shuffled once).
// A wrong pair marks only the left word as missed and shows in red for half a second.
class MatchStep : public QObject
{
    Q_OBJECT
public:
    static constexpr Millis wrongPairShown = 500ms;

    MatchStep(QList<words::Word> words, FoxReactionPort &fox, QRandomGenerator &rng = *QRandomGenerator::global(),
              QObject *parent = nullptr);

    const QList<words::Word> &words() const { return m_words; }
    const QList<words::Word> &right() const { return m_right; }
    const std::optional<QString> &selectedId() const { return m_selected; }
    const std::optional<std::pair<QString, QString>> &wrongPair() const { return m_wrongPair; }
    const QSet<QString> &missed() const { return m_missed; }
    int matchedCount() const { return int(m_matchedLeft.size()); }
    bool isSolved() const { return m_matchedLeft.size() == m_words.size(); }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);

    // The cell texts: the English word on the left, the primary translation on the right.
    static QString leftText(const words::Word &word) { return word.word; }
    static QString rightText(const words::Word &word);

    void pickLeft(const QString &id);
    void pickRight(const QString &id);

    Tint leftTint(const QString &id) const;
    Tint rightTint(const QString &id) const;
    bool leftMatched(const QString &id) const { return m_matchedLeft.contains(id); }
    bool rightMatched(const QString &id) const { return m_matchedRight.contains(id); }
    bool leftEnabled(const QString &id) const { return !m_paused && !leftMatched(id); }
    bool rightEnabled(const QString &id) const { return !m_paused && m_selected && !rightMatched(id); }

Q_SIGNALS:
    void changed();
    // A right pair (success feedback), a left word missed for the first time (error feedback).
    void pairMatched();
    void wordMissed();
    // Once, when the last word is matched: every word in the order of words().
    void solved(const QList<vesk::training::MatchResult> &results);

private:
    const words::Word *find(const QString &id) const;
    // Whether the right cell of `rightId` answers the left word `leftId`: the same word, or one
    // with the same English word or the same primary translation (which look alike on screen).
    bool pairs(const QString &leftId, const QString &rightId) const;
    QCoro::Task<> clearWrongPairLater();

    QList<words::Word> m_words;
    QList<words::Word> m_right;
    FoxReactionPort &m_fox;
    std::optional<QString> m_selected;
    QSet<QString> m_matchedLeft;
    QSet<QString> m_matchedRight;
    std::optional<std::pair<QString, QString>> m_wrongPair;
    QSet<QString> m_missed;
    bool m_paused = false;
};

// ---- recall ----

struct RecallAnswer
{
    QString outcome; // "correct", "revealed" or "skipped"
    int tipsUsed = 0;
    int mistakes = 0;

    bool operator==(const RecallAnswer &) const = default;
};

// Type the answer from memory, in either direction. Up to two tips; a wrong answer counts a
// mistake, shows a hint for 1.4 s and lets the learner try again; the step ends once, correct,
// revealed or skipped.
class RecallStep : public QObject
{
    Q_OBJECT
public:
    static constexpr Millis shakeFor = 250ms;
    static constexpr Millis hintAfterShake = 1150ms;
    static constexpr int maxTips = 2;

    RecallStep(words::Word word, words::RecallDirection direction, FoxReactionPort &fox, QObject *parent = nullptr);

    const words::Word &word() const { return m_word; }
    words::RecallDirection direction() const { return m_direction; }
    const std::optional<wordcard::WordCardData> &card() const { return m_card; }
    void setCard(std::optional<wordcard::WordCardData> card);
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    // The points of the reply to this step's report, once it came.
    const std::optional<qint64> &gain() const { return m_gain; }
    void setGain(std::optional<qint64> gain);

    int tipsUsed() const { return m_tipsUsed; }
    int mistakes() const { return m_mistakes; }
    const std::optional<QString> &result() const { return m_result; }
    bool isAnswered() const { return m_result.has_value(); }
    bool wrongHint() const { return m_wrongHint; }
    bool isShaking() const { return m_shaking; }

    enum class Check { Ignored, Correct, Wrong };
    // Ignored when answered, paused or blank; Correct ends the step; Wrong counts a mistake.
    Check check(const QString &input);
    bool canCheck(const QString &input) const;
    bool canTip() const { return m_tipsUsed < maxTips && !isAnswered() && !m_paused; }
    bool canGiveUp() const { return !isAnswered() && !m_paused; }
    void useTip();
    // Ends the step with "revealed" or "skipped" (or "correct", through check()).
    void finish(const QString &outcome);

    // What the step shows.
    TipContent tips() const;
    QString promptWord() const;
    std::optional<QString> promptLabel() const; // none: the default label
    std::optional<QString> promptSubtitle() const;
    bool canSpeak() const { return m_direction == words::RecallDirection::ToNative || isAnswered(); }
    QString answerText() const;
    std::optional<QString> answerNote() const;
    Tint fieldTint() const;
    // The banner between the prompt and the field: its title and tone; none without one.
    struct Banner
    {
        QString title;
        Tint tone;
    };
    std::optional<Banner> banner() const;
    // The first letter and a blank for each further letter: "h _ _ _ _ ".
    static QString letterPattern(const QString &first, std::optional<int> length);

Q_SIGNALS:
    void changed();
    void mistake();
    void answered(const vesk::training::RecallAnswer &answer);

private:
    QCoro::Task<> wrongHintSequence();

    words::Word m_word;
    words::RecallDirection m_direction;
    FoxReactionPort &m_fox;
    words::TranslationVariants m_variants;
    std::optional<wordcard::WordCardData> m_card;
    bool m_paused = false;
    std::optional<qint64> m_gain;
    int m_tipsUsed = 0;
    int m_mistakes = 0;
    std::optional<QString> m_result;
    bool m_wrongHint = false;
    bool m_shaking = false;
};

} // namespace vesk::training

Q_DECLARE_METATYPE(vesk::training::MatchResult)
Q_DECLARE_METATYPE(vesk::training::RecallAnswer)
