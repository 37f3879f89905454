#pragma once

#include "core/fox/FoxMood.h"
#include "words/Word.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vesk {
namespace words {
class PracticeReporter;
class WordsStore;
}
class FoxReactionPort;
} // namespace vesk

namespace vesk::push {

// One round of the quiz.
struct PushQuizRound
{
    enum class Kind { Arrange, Pairs, Judge, Type };
    Kind kind = Kind::Type;
    // Arrange: the word's characters (grapheme clusters, lower case) shuffled, and in order.
    QStringList tokens;
    QStringList answer;
    // Pairs: 3 or 4 terms, their short meanings in another order, and for each term the
    // position of its meaning.
    QStringList left;
    QStringList right;
    QList<int> match;
    // Judge: is `shown` a meaning of the word?
    QString shown;
    bool isMatch = false;

    static PushQuizRound arrange(QStringList tokens, QStringList answer);
    static PushQuizRound pairs(QStringList left, QStringList right, QList<int> match);
    static PushQuizRound judge(QString shown, bool isMatch);
    static PushQuizRound type();
    bool operator==(const PushQuizRound &) const = default;
};

// What the quiz reaches outside itself.
struct PushQuizServices
{
    std::function<quint32(quint32 bound)> random; // uniform in [0, bound); default: the system's source
    words::PracticeReporter *practice = nullptr;          // where the answer is reported; null: nowhere
    FoxReactionPort *fox = nullptr;                // the coach fox's reactions; null: none
};

// The one-word quiz a notification opens: finds the learner's word for the notified term, builds
// three rounds around it (build the word from shuffled letters; judge a meaning; pair words with
// meanings, or type the word when the list is too small for pairs), judges every answer, keeps
// score and mistakes, makes the coach fox react, moves on by itself 0.9 s after a round is
// solved and, after the last round, reports one practice answer and puts the returned word into
// the store. Views only show its state and pass clicks and text on.
//
// Made through create(): the pending steps (the advance after a solve, the report) hold the model,
// so it lives until its report is done even when the sheet that showed it has closed. It touches
// no widget. Main thread only; waits go through vesk::Clock.
class PushQuizModel : public QObject, public std::enable_shared_from_this<PushQuizModel>
{
    Q_OBJECT
public:
    // A uniform random integer in [0, bound).
    using Random = std::function<quint32(quint32 bound)>;

    static constexpr int kFlashMs = 600;
    static constexpr int kAdvanceMs = 900;
    static constexpr double kSettleSeconds = 1.8;

    using Services = PushQuizServices;

    static std::shared_ptr<PushQuizModel> create(const QString &term, const QList<words::Word> &words, words::WordsStore *store,
                                                 Services services = {});
    ~PushQuizModel() override;

    const std::optional<words::Word> &word() const { return m_word; }
    const QList<PushQuizRound> &rounds() const { return m_rounds; }
    int index() const { return m_index; }
    bool isFinished() const { return m_index >= m_rounds.size(); }
    // The current round, or none once the quiz is over (or when there is none).
    const PushQuizRound *currentRound() const;
    int score() const { return m_score; }
    bool answered() const { return m_answered; }
    int mistakes() const { return m_mistakes; }
    bool hasMistakeThisRound() const { return m_hasMistakeThisRound; }
    const QList<int> &built() const { return m_built; }
    const QSet<int> &matched() const { return m_matched; }
    std::optional<int> selectedLeft() const { return m_selectedLeft; }
    std::optional<std::pair<int, int>> flash() const { return m_flash; }
    bool reportDone() const { return m_reportDone; }

    // Answers. Each does nothing while the round is answered, outside its own kind of round,
    // and for positions outside the current round's lists.
    void tapLeft(int i);
    void tapRight(int j);
    void answerJudge(bool yes);
    void tapToken(int i);
    void removeToken(int i);
    // True when the text (trimmed of spaces and tabs, any letter case) is the word; only in a
    // current type round.
    bool checkTyped(const QString &text);
    void clearMistake();

    // The characters of a text as the learner sees them (grapheme clusters).
    static QStringList characters(const QString &text);

Q_SIGNALS:
    // Any observed value changed.
    void changed();
    void indexChanged(int index);
    void scoreChanged(int score);
    void mistakesChanged(int mistakes);
    // The report is over (sent, failed or nothing to send).
    void reportFinished();

private:
    PushQuizModel(Services services, words::WordsStore *store);
    void build(const QString &term, const QList<words::Word> &words);
    QStringList shuffled(QStringList list);
    QStringList shuffledTokens(const QStringList &letters);
    std::optional<PushQuizRound> makePairsRound(const QList<words::Word> &others, const QString &own);
    bool current(PushQuizRound::Kind kind) const;
    void solveRound();
    void registerMistake();
    void advance();
    void report();
    void finishReport();
    void react(FoxMood mood) const; // the fox shows it, then settles to idle
    static QCoro::Task<> advanceLater(std::shared_ptr<PushQuizModel> self);
    static QCoro::Task<> clearFlashLater(std::shared_ptr<PushQuizModel> self, int serial);

    Services m_services;
    QPointer<words::WordsStore> m_store;
    std::optional<words::Word> m_word;
    QList<PushQuizRound> m_rounds;
    int m_index = 0;
    int m_score = 0;
    bool m_answered = false;
    int m_mistakes = 0;
    bool m_hasMistakeThisRound = false;
    QList<int> m_built;
    QSet<int> m_matched;
    std::optional<int> m_selectedLeft;
    std::optional<std::pair<int, int>> m_flash;
    int m_flashSerial = 0;
    bool m_reportStarted = false;
    bool m_reportDone = false;
};

} // namespace vesk::push
