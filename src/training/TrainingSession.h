#pragma once

#include "core/time/Clock.h"
#include "training/StepRules.h"
#include "training/TrainingModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>

#include <stop_token>

namespace vesk {
class FoxReactionPort;
namespace words {
class PracticeReporter;
class WordsStore;
struct PracticeBody;
struct PracticeResult;
}
namespace wordcard {
class WordCardCache;
}
namespace platform {
class Speaker;
}
} // namespace vesk

// The rules of one training session, apart from its widgets: it waits for the word list, picks
// the session's words and builds the steps (on a pool thread, over a copy of the list), has the
// AI card the first step looks up prepared (at most 8 s) and the other words' cards prepared in
// the background, in the order of the steps, while the learner works (what is still waiting when
// the screen goes or a new session starts is not asked for), walks the steps, counts the answers
// and reports each one through the practice reporter without waiting for it. A reply puts the
// returned word in the store; its gain shows only on the step it answered, and only in the
// session run it belongs to. GUI thread only.
namespace vesk::training {

class TrainingPrefsStore;

class TrainingSession : public QObject
{
    Q_OBJECT
public:
    static constexpr Millis cardsTimeout = 8s;
    static constexpr double answerSettle = 1.8; // seconds until the fox settles after an answer
    static constexpr double waveSettle = 2.4;   // after the preparation and each new step

    struct Services
    {
        words::WordsStore *words = nullptr;
        TrainingPrefsStore *prefs = nullptr;
        wordcard::WordCardCache *cards = nullptr;
        words::PracticeReporter *practice = nullptr; // the practice reports
        FoxReactionPort *fox = nullptr; // the coach fox's reactions
        platform::Speaker *speaker = nullptr;
        QRandomGenerator *random = nullptr; // null: the system's; drawn from on a pool thread
    };

    // What the screen shows, first rule that holds.
    enum class Phase {
        Loading,   // a spinner, with a way out
        Message,   // message() and a close button
        Preparing, // the cards are being prepared
        Step,      // the current step under the top bar
        Summary,   // the counters of the session
    };

    explicit TrainingSession(Services services, QObject *parent = nullptr);
    ~TrainingSession() override;

    // The first showing: waits for the word list (loaded once), then starts a session when there
    // are words to train. Later calls do nothing.
    QCoro::Task<> start();
    // Selects, builds and prepares a new session from the words as they stand now.
    QCoro::Task<> startSession();
    // "Try again": a new session from the store as the replies left it (the list is not reloaded).
    void retry();

    Phase phase() const;
    QString message() const; // for Phase::Message

    const QList<TrainingStep> &steps() const { return m_steps; }
    int stepIndex() const { return m_stepIndex; }
    const TrainingStep *currentStep() const;
    const SessionStats &stats() const { return m_stats; }
    const std::optional<qint64> &lastGain() const { return m_lastGain; }
    bool isDone() const { return m_done; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    bool isPreparing() const { return m_preparing; }
    int prepared() const { return m_prepared; }
    int preparingTotal() const { return m_preparingTotal; }
    bool hasStarted() const { return m_started; }
    // Bumped by every start of a session: replies of an earlier run show nothing.
    quint64 sessionNumber() const { return m_session; }

    // The label of the top bar for a step, in the interface language.
    static QString sectionLabel(const TrainingStep &step);
    // "training.allCaughtUp" with the day and month of `date` in the interface language.
    static QString allCaughtUpMessage(const QDateTime &date);

    // Answers, as the step views hand them in: the fox reacts, the counters change and the
    // reports go out.
    void matchSolved(const QList<MatchResult> &results, const QSet<QString> &practiceIds);
    void choiceAnswered(const words::Word &word, bool right);
    void recallAnswered(const words::Word &word, const RecallAnswer &answer);

    // The steps' "Next": stops speech, forgets the last gain, moves on or ends the session.
    void advance();
    // Stops speech and asks the screen to close.
    void close();

Q_SIGNALS:
    // Anything the screen shows may have changed.
    void changed();
    // A new step is current (or the session was rebuilt): the screen builds the step's view.
    void stepChanged();
    // The reply to the current step's report came: its gain, as returned.
    void gainArrived(qint64 gain);
    void closeRequested();

private:
    void recordAnswer(const words::Word &word, const words::PracticeBody &body);
    void applyPracticeResult(const words::PracticeResult &result, int stepIndex, quint64 session);
    void react(int mood, int settle, double seconds);
    void stopSpeech();
    bool anyEligibleWord() const;
    // Starts a session when words to train arrive while nothing runs.
    void wordsArrived();

    Services m_services;
    QList<TrainingStep> m_steps;
    int m_stepIndex = 0;
    SessionStats m_stats;
    std::optional<qint64> m_lastGain;
    bool m_done = false;
    bool m_emptySession = false;
    bool m_paused = false;
    bool m_preparing = false;
    int m_prepared = 0;
    int m_preparingTotal = 0;
    bool m_started = false;
    bool m_loaded = false; // the start task's wait for the list is over
    bool m_starting = false;
    bool m_building = false; // the session's words and steps are being worked out
    quint64 m_session = 0;
    std::stop_source m_lifetime; // requested when the screen goes: the card preparation ends
    std::stop_source m_laterCards; // requested when the session is replaced or the screen goes
};

} // namespace vesk::training
