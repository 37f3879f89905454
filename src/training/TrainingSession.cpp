#include "training/TrainingSession.h"

#include "core/fox/FoxReactionPort.h"
#include "core/i18n/Localization.h"
#include "core/threads/WorkerPool.h"
#include "platform/Speech.h"
#include "training/SessionSelection.h"
#include "training/StepBuilder.h"
#include "training/TrainingPrefsStore.h"
#include "wordcard/WordCardCache.h"
#include "words/PracticeReporter.h"
#include "words/WordsStore.h"

#include <QCoroFuture>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

namespace vesk::training {

TrainingSession::TrainingSession(Services services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    Q_ASSERT(m_services.words && m_services.prefs && m_services.fox);
    connect(m_services.words, &words::WordsStore::wordsChanged, this, [this] { wordsArrived(); });
    connect(m_services.words, &words::WordsStore::isLoadingChanged, this, &TrainingSession::changed);
    connect(m_services.words, &words::WordsStore::loadFailedChanged, this, &TrainingSession::changed);
}

TrainingSession::~TrainingSession()
{
    // The cards of a session nobody will run are not prepared any further.
    m_lifetime.request_stop();
    m_laterCards.request_stop();
}

QCoro::Task<> TrainingSession::start()
{
    if (m_started)
        co_return;
    m_started = true;
    Q_EMIT changed();
    QPointer<TrainingSession> self(this);
    QPointer<words::WordsStore> store(m_services.words);
    co_await store->load(false);
    if (!self)
        co_return;
    m_loaded = true;
    if (!m_steps.isEmpty() || m_starting) {
        Q_EMIT changed();
        co_return;
    }
    // With no word to train the session ends at once, and the screen says why.
    co_await startSession();
}

bool TrainingSession::anyEligibleWord() const
{
    return !eligibleTrainingWords(m_services.words->words(), m_services.prefs->prefs().types).positions.isEmpty();
}

void TrainingSession::wordsArrived()
{
    // Words to train that reach the store while the nothing-to-train message shows (a reload,
    // the live refresh) start the session; a session that runs keeps running.
    if (m_started && m_loaded && !m_starting && m_steps.isEmpty() && !m_preparing && !m_emptySession
        && anyEligibleWord()) {
        startSession();
        return;
    }
    Q_EMIT changed();
}

namespace {

struct SessionCards
{
    QList<words::Word> first; // the card the first step looks up: it waits for it
    QList<words::Word> later; // the other selected words, by the step that first looks each up
};

struct BuiltSession
{
    bool anyEligible = false;
    QList<words::Word> selected;
    QList<TrainingStep> steps;
    SessionCards cards;
};

// Choice and recall steps look their word's card up; a match step looks none up. The selected
// words no step looks up come last.
SessionCards sessionCards(const QList<words::Word> &selected, const QList<TrainingStep> &steps)
{
    SessionCards out;
    QSet<QString> taken;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const TrainingStep &step = steps[i];
        if (step.kind == TrainingStep::Kind::Match || taken.contains(step.word.id))
            continue;
        taken.insert(step.word.id);
        (i == 0 ? out.first : out.later).append(step.word);
    }
    for (const words::Word &word : selected) {
        if (!taken.contains(word.id))
            out.later.append(word);
    }
    return out;
}

BuiltSession buildSession(const QList<words::Word> &all, const TrainingPrefs &prefs, const QDateTime &now, QRandomGenerator &rng)
{
    BuiltSession out;
    // By position: of the eligible words only the selected ones are copied.
    const EligibleWords eligible = eligibleTrainingWords(all, prefs.types, now);
    out.anyEligible = !eligible.positions.isEmpty();
    out.selected = selectSessionWords(all, eligible.positions, prefs.size, now, rng);
    out.steps = buildTrainingSteps(out.selected, all, rng);
    out.cards = sessionCards(out.selected, out.steps);
    return out;
}

} // namespace

QCoro::Task<> TrainingSession::startSession()
{
    QPointer<TrainingSession> self(this);
    m_starting = true;
    m_building = true;
    const quint64 session = ++m_session;
    Q_EMIT changed();
    // Eligibility, selection, steps and the order of their cards over a long list take a while:
    // they are worked out on a pool thread, over a copy of the list taken now, while the screen
    // shows its spinner.
    QRandomGenerator *rng = m_services.random ? m_services.random : QRandomGenerator::global();
    const QList<words::Word> all = m_services.words->words();
    const TrainingPrefs prefs = m_services.prefs->prefs();
    const QDateTime now = Clock::instance().wallNow();
    // Named, not a temporary of the co_await expression (which this compiler destroys twice).
    QFuture<BuiltSession> building = QtConcurrent::run(&workerPool(), [all, prefs, now, rng] {
        return buildSession(all, prefs, now, *rng);
    });
    BuiltSession built = co_await building;
    // A later start (or the screen going away) replaced this one.
    if (!self || session != m_session)
        co_return;
    m_building = false;
    // The cards a replaced session still had to prepare are not asked for.
    m_laterCards.request_stop();
    m_laterCards = std::stop_source();
    const QList<words::Word> selected = std::move(built.selected);
    // No word to train at all is not a size that selects none: the message says which.
    m_emptySession = built.anyEligible && selected.isEmpty();
    m_steps = std::move(built.steps);
    m_stepIndex = 0;
    m_stats = {};
    m_lastGain.reset();
    m_done = false;
    m_paused = false;
    if (selected.isEmpty()) {
        m_starting = false;
        Q_EMIT stepChanged();
        Q_EMIT changed();
        co_return;
    }
    // Only the first step waits for its card; the others are prepared while the learner works.
    const SessionCards cards = std::move(built.cards);
    m_preparingTotal = int(cards.first.size());
    m_prepared = 0;
    if (m_services.cards && !cards.first.isEmpty()) {
        m_preparing = true;
        Q_EMIT changed();
        const quint64 session = m_session;
        // Named, not a temporary of the co_await expression (which this compiler destroys twice).
        wordcard::WordCardCache::Progress progress = [self, session](int done) {
            if (self && self->m_session == session && self->m_preparing) {
                self->m_prepared = done;
                Q_EMIT self->changed();
            }
        };
        const std::stop_token closing = m_lifetime.get_token();
        co_await m_services.cards->prefetchCards(cards.first, cardsTimeout, std::move(progress), closing);
        if (!self || session != m_session)
            co_return;
    }
    m_preparing = false;
    m_starting = false;
    react(int(FoxMood::Wave), int(FoxMood::Thinking), waveSettle);
    Q_EMIT stepChanged();
    Q_EMIT changed();
    if (m_services.cards)
        m_services.cards->prepareCards(cards.later, m_laterCards.get_token());
}

void TrainingSession::retry()
{
    startSession();
}

TrainingSession::Phase TrainingSession::phase() const
{
    if (!m_started || m_building)
        return Phase::Loading;
    if (m_steps.isEmpty() && !m_preparing && !m_starting) {
        if (m_emptySession)
            return Phase::Message;
        // Until the store's load has answered, no message can say what there is to train: the
        // session starts the moment it does.
        if (!m_loaded)
            return Phase::Loading;
        if (m_services.words->isLoading())
            return m_services.words->words().isEmpty() ? Phase::Loading : Phase::Message;
        return Phase::Message;
    }
    if (m_preparing)
        return Phase::Preparing;
    if (m_done)
        return Phase::Summary;
    if (m_stepIndex < 0 || m_stepIndex >= m_steps.size())
        return Phase::Loading;
    return Phase::Step;
}

QString TrainingSession::message() const
{
    const words::WordsStore &store = *m_services.words;
    const EligibleWords eligible = eligibleTrainingWords(store.words(), m_services.prefs->prefs().types);
    // A size that selects none of the words that could train. With no word left to train at all
    // (the last due one was just answered, and "Try again" found nothing) the texts below say why.
    if (m_emptySession && !eligible.positions.isEmpty())
        return localized(QStringLiteral("training.noWordsForSession"));
    if (store.loadFailed() && store.words().isEmpty())
        return localized(QStringLiteral("training.loadFailed"));
    if (eligible.nextReview)
        return allCaughtUpMessage(*eligible.nextReview);
    if (m_services.prefs->prefs().types.isEmpty())
        return localized(QStringLiteral("training.errorNeedWords"));
    return localized(QStringLiteral("training.preferences.errorNoMatchingType"));
}

QString TrainingSession::allCaughtUpMessage(const QDateTime &date)
{
    // The date in the interface language, whatever the system's locale.
    const bool russian = Localization::shared().currentLang() == AppLang::ru;
    const QLocale locale(russian ? QLocale::Russian : QLocale::English, russian ? QLocale::Russia : QLocale::UnitedStates);
    const QString text = locale.toString(date.toLocalTime().date(), russian ? QStringLiteral("d MMMM") : QStringLiteral("MMMM d"));
    return localized(QStringLiteral("training.allCaughtUp"), {{QStringLiteral("date"), text}});
}

const TrainingStep *TrainingSession::currentStep() const
{
    if (m_stepIndex < 0 || m_stepIndex >= m_steps.size())
        return nullptr;
    return &m_steps[m_stepIndex];
}

void TrainingSession::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    Q_EMIT changed();
}

QString TrainingSession::sectionLabel(const TrainingStep &step)
{
    switch (step.kind) {
    case TrainingStep::Kind::Match: return localized(QStringLiteral("training.sectionMatch"));
    case TrainingStep::Kind::Choice: return localized(QStringLiteral("training.sectionChoice"));
    case TrainingStep::Kind::Recall: break;
    }
    if (step.direction == words::RecallDirection::ToEnglish)
        return localized(QStringLiteral("training.sectionWriteEnglish"));
    const QString lang = step.word.translatedTo.isEmpty() ? QStringLiteral("ru") : step.word.translatedTo;
    return localized(QStringLiteral("training.sectionLabel"), {{QStringLiteral("lang"), lang.toUpper()}});
}

void TrainingSession::react(int mood, int settle, double seconds)
{
    m_services.fox->react(FoxMood(mood), FoxMood(settle), seconds);
}

void TrainingSession::matchSolved(const QList<MatchResult> &results, const QSet<QString> &practiceIds)
{
    const qsizetype n = results.size();
    const qsizetype firstTries = std::count_if(results.begin(), results.end(), [](const MatchResult &r) { return r.firstTry; });
    FoxMood mood = FoxMood::Idle;
    if (n > 0)
        mood = firstTries * 10 >= n * 7 ? FoxMood::Happy : firstTries * 10 >= n * 4 ? FoxMood::Idle : FoxMood::Sad;
    react(int(mood), int(FoxMood::Idle), answerSettle);
    for (const MatchResult &r : results) {
        if (!practiceIds.contains(r.word.id))
            continue;
        recordAnswer(r.word, words::PracticeBody{QStringLiteral("recognition"),
                                          r.firstTry ? QStringLiteral("correct") : QStringLiteral("wrong"), {}, {}});
    }
}

void TrainingSession::choiceAnswered(const words::Word &word, bool right)
{
    react(int(right ? FoxMood::Happy : FoxMood::Sad), int(FoxMood::Idle), answerSettle);
    recordAnswer(word, words::PracticeBody{QStringLiteral("recognition"), right ? QStringLiteral("correct") : QStringLiteral("wrong"), {}, {}});
}

void TrainingSession::recallAnswered(const words::Word &word, const RecallAnswer &answer)
{
    const bool correct = answer.outcome == QLatin1String("correct");
    const FoxMood mood = correct ? (answer.mistakes == 0 ? FoxMood::Happy : FoxMood::Idle) : FoxMood::Sad;
    react(int(mood), int(FoxMood::Idle), answerSettle);
    recordAnswer(word, words::PracticeBody{QStringLiteral("recall"), answer.outcome, answer.tipsUsed, answer.mistakes});
}

void TrainingSession::recordAnswer(const words::Word &word, const words::PracticeBody &body)
{
    const int captured = m_stepIndex;
    if (body.outcome == QLatin1String("correct"))
        ++m_stats.correct;
    else if (body.outcome == QLatin1String("wrong"))
        ++m_stats.wrong;
    else if (body.outcome == QLatin1String("skipped") || body.outcome == QLatin1String("revealed"))
        ++m_stats.skipped;
    if (body.outcome == QLatin1String("correct") && body.mistakes.value_or(0) == 0)
        ++m_stats.streak;
    else
        m_stats.streak = 0;
    m_stats.bestStreak = std::max(m_stats.bestStreak, m_stats.streak);
    Q_EMIT changed();
    // Nobody waits for the report, and nothing cancels it: the reporter keeps it (and tries it
    // again when it fails) after the screen has closed, and puts the returned word in the store.
    if (!m_services.practice)
        return;
    QPointer<TrainingSession> self(this);
    const quint64 session = m_session;
    m_services.practice->report(word.id, body, [self, captured, session](const std::optional<words::PracticeResult> &result) {
        if (self && result)
            self->applyPracticeResult(*result, captured, session);
    });
}

void TrainingSession::applyPracticeResult(const words::PracticeResult &result, int stepIndex, quint64 session)
{
    // A reply of an earlier run (before "Try again") only replaced the word.
    if (session != m_session)
        return;
    if (result.gain > 0)
        m_stats.totalGain += result.gain;
    if (result.event == QLatin1String("promoted"))
        ++m_stats.promoted;
    else if (result.event == QLatin1String("scheduled"))
        ++m_stats.scheduled;
    else if (result.event == QLatin1String("reviewed"))
        ++m_stats.reviewed;
    else if (result.event == QLatin1String("mastered"))
        ++m_stats.mastered;
    if (stepIndex == m_stepIndex && !m_done) {
        m_lastGain = result.gain;
        Q_EMIT gainArrived(result.gain);
    }
    Q_EMIT changed();
}

void TrainingSession::stopSpeech()
{
    if (m_services.speaker)
        m_services.speaker->stop();
}

void TrainingSession::advance()
{
    stopSpeech();
    m_lastGain.reset();
    if (m_stepIndex + 1 < m_steps.size()) {
        ++m_stepIndex;
        react(int(FoxMood::Wave), int(FoxMood::Thinking), waveSettle);
        Q_EMIT stepChanged();
    } else {
        m_done = true;
    }
    Q_EMIT changed();
}

void TrainingSession::close()
{
    m_paused = false;
    stopSpeech();
    Q_EMIT closeRequested();
}

} // namespace vesk::training
