/*
 * Runs a short quiz on one notified word: put its letters in order, judge a meaning, then match
 * pairs, or type the word when too few others have usable meanings. create() finds the word and
 * builds the rounds; an unknown word leaves none, and answers then do nothing. Input acts on the
 * current round and leads to solveRound() or registerMistake(). A solved round closes input, waits
 * on the clock and calls advance(), which clears the round's state and, past the last round,
 * reports the result once. The timers share ownership of the model, so a shared_ptr must own it.
 */
#include "push/PushQuizModel.h"

#include "core/fox/FoxReactionPort.h"
#include "core/text/Text.h"
#include "core/time/Clock.h"
#include "words/PracticeReporter.h"
#include "words/ShortMeaning.h"
#include "words/WordsStore.h"

#include <QRandomGenerator>
#include <QTextBoundaryFinder>

#include <utility>

namespace vesk::push {

using Kind = PushQuizRound::Kind;

PushQuizRound PushQuizRound::arrange(QStringList tokens, QStringList answer)
{
    PushQuizRound r;
    r.kind = Kind::Arrange;
    r.tokens = std::move(tokens);
    r.answer = std::move(answer);
    return r;
}

// match[i] is the index in right of the meaning that belongs to left[i].
PushQuizRound PushQuizRound::pairs(QStringList left, QStringList right, QList<int> match)
{
    PushQuizRound r;
    r.kind = Kind::Pairs;
    r.left = std::move(left);
    r.right = std::move(right);
    r.match = std::move(match);
    return r;
}

PushQuizRound PushQuizRound::judge(QString shown, bool isMatch)
{
    PushQuizRound r;
    r.kind = Kind::Judge;
    r.shown = std::move(shown);
    r.isMatch = isMatch;
    return r;
}

// Carries no answer of its own: checkTyped() compares with the quizzed word itself.
PushQuizRound PushQuizRound::type()
{
    return PushQuizRound{};
}

std::shared_ptr<PushQuizModel> PushQuizModel::create(const QString &term, const QList<words::Word> &words,
                                                     words::WordsStore *store, Services services)
{
    std::shared_ptr<PushQuizModel> model(new PushQuizModel(std::move(services), store));
    model->build(term, words);
    return model;
}

PushQuizModel::PushQuizModel(Services services, words::WordsStore *store)
    : m_services(std::move(services))
    , m_store(store)
{
    // A supplied source must keep the same contract as this one: a number from 0 up to, but not
    // including, the bound.
    if (!m_services.random)
        m_services.random = [](quint32 bound) { return QRandomGenerator::global()->bounded(bound); };
}

PushQuizModel::~PushQuizModel() = default;

// Splits by grapheme, not by code unit, so a letter with a combining accent stays one token.
QStringList PushQuizModel::characters(const QString &text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype to = finder.position();
        if (to > from)
            out << text.mid(from, to - from);
        from = to;
    }
    return out;
}

QStringList PushQuizModel::shuffled(QStringList list)
{
    // Fisher-Yates: position i swaps with one from 0 to i, so lists of none or one stay as they
    // are.
    for (qsizetype i = list.size() - 1; i > 0; --i)
        list.swapItemsAt(i, qsizetype(m_services.random(quint32(i + 1))));
    return list;
}

QStringList PushQuizModel::shuffledTokens(const QStringList &letters)
{
    // With fewer than two different letters, as in "aaa", no order differs from the original and
    // the loop below would not end.
    if (QSet<QString>(letters.begin(), letters.end()).size() < 2)
        return letters;
    QStringList tokens;
    do
        tokens = shuffled(letters);
    while (tokens == letters);
    return tokens;
}

std::optional<PushQuizRound> PushQuizModel::makePairsRound(const QList<words::Word> &others, const QString &own)
{
    // Meanings must differ, ignoring case, or one on the right would fit two words on the left.
    // The quizzed word's own meaning is taken from the start.
    QSet<QString> used{own.toLower()};
    QList<words::Word> chosen{*m_word};
    for (const words::Word &other : others) {
        if (chosen.size() >= 4)
            break;
        const QString m = words::shortMeaning(other.translation).toLower();
        if (m.isEmpty() || used.contains(m))
            continue;
        used.insert(m);
        chosen << other;
    }
    // Two other words are the least that make a round, three the most; with fewer, build() falls
    // back to typing.
    if (chosen.size() < 3)
        return std::nullopt;
    for (qsizetype i = chosen.size() - 1; i > 0; --i)
        chosen.swapItemsAt(i, qsizetype(m_services.random(quint32(i + 1))));
    QStringList meanings;
    QStringList left;
    for (const words::Word &w : std::as_const(chosen)) {
        meanings << words::shortMeaning(w.translation);
        left << w.word;
    }
    const QStringList right = shuffled(meanings);
    QList<int> match;
    // Meanings A, B, C shown on the right as C, A, B give the match 1, 2, 0.
    for (const QString &m : std::as_const(meanings))
        match << int(std::max<qsizetype>(0, right.indexOf(m)));
    return PushQuizRound::pairs(left, right, match);
}

void PushQuizModel::build(const QString &notified, const QList<words::Word> &words)
{
    const QString term = text::trimmedWhitespace(notified).toLower();
    for (const words::Word &w : words) {
        if (w.word.toLower() == term) {
            m_word = w;
            break;
        }
    }
    // No rounds are added, so currentRound() stays null and input is ignored.
    if (!m_word)
        return;

    QList<words::Word> others;
    for (const words::Word &w : words)
        if (w.id != m_word->id)
            others << w;
    // Shuffled once here, so both the false meaning and the words for the pairs vary between
    // quizzes.
    for (qsizetype i = others.size() - 1; i > 0; --i)
        others.swapItemsAt(i, qsizetype(m_services.random(quint32(i + 1))));

    const QString own = words::shortMeaning(m_word->translation);
    std::optional<QString> distractor;
    for (const words::Word &w : std::as_const(others)) {
        const QString m = words::shortMeaning(w.translation);
        if (!m.isEmpty() && m.toLower() != own.toLower()) {
            distractor = m;
            break;
        }
    }

    const QStringList letters = characters(m_word->word.toLower());
    m_rounds << PushQuizRound::arrange(shuffledTokens(letters), letters);
    // Without a distractor only the true meaning can be shown, and no random number is drawn; with
    // one, the two cases are equally likely.
    if (distractor && m_services.random(2) == 1)
        m_rounds << PushQuizRound::judge(*distractor, false);
    else
        m_rounds << PushQuizRound::judge(own, true);
    m_rounds << makePairsRound(others, own).value_or(PushQuizRound::type());
}

// Null once the index has passed the last round.
const PushQuizRound *PushQuizModel::currentRound() const
{
    if (m_index < 0 || m_index >= m_rounds.size())
        return nullptr;
    return &m_rounds.at(m_index);
}

// The gate of the input methods: false for another kind of round, and between a solved round and
// the next one, so a late tap cannot score twice.
bool PushQuizModel::current(Kind kind) const
{
    const PushQuizRound *round = currentRound();
    return !m_answered && round && round->kind == kind;
}

void PushQuizModel::react(FoxMood mood) const
{
    if (m_services.fox)
        m_services.fox->react(mood, FoxMood::Idle, kSettleSeconds);
}

void PushQuizModel::tapLeft(int i)
{
    if (!current(Kind::Pairs) || i < 0 || i >= currentRound()->left.size() || m_matched.contains(i))
        return;
    if (m_selectedLeft == i)
        return;
    m_selectedLeft = i;
    Q_EMIT changed();
}

void PushQuizModel::tapRight(int j)
{
    if (!current(Kind::Pairs) || !m_selectedLeft)
        return;
    const PushQuizRound &round = *currentRound();
    if (j < 0 || j >= round.right.size())
        return;
    // A meaning already paired is ignored, and the selection on the left stays.
    for (const int i : std::as_const(m_matched))
        if (round.match.value(i) == j)
            return;
    // The selection is used up whether or not the pair is right, so the next try starts on the
    // left again.
    const int l = *std::exchange(m_selectedLeft, std::nullopt);
    if (round.match.value(l) == j) {
        m_matched.insert(l);
        if (m_matched.size() == round.match.size())
            solveRound();
        else
            Q_EMIT changed();
        return;
    }
    // Set before registerMistake() signals the change, so listeners see the wrong pair at once.
    // The serial tells this flash's timer from those of earlier ones.
    m_flash = std::pair{l, j};
    const int serial = ++m_flashSerial;
    registerMistake();
    clearFlashLater(shared_from_this(), serial);
}

void PushQuizModel::answerJudge(bool yes)
{
    if (!current(Kind::Judge))
        return;
    // A wrong answer leaves the round open; the right one then earns no point while the mistake
    // flag stands.
    if (yes == currentRound()->isMatch)
        solveRound();
    else
        registerMistake();
}

void PushQuizModel::tapToken(int i)
{
    if (!current(Kind::Arrange))
        return;
    const PushQuizRound &round = *currentRound();
    if (i < 0 || i >= round.tokens.size() || m_built.contains(i))
        return;
    // Positions are kept, not letters, so the two t's of "letter" can be placed separately. The
    // check below compares the letters, so either t may come first.
    m_built << i;
    if (m_built.size() < round.tokens.size()) {
        Q_EMIT changed();
        return;
    }
    QStringList placed;
    for (const int p : std::as_const(m_built))
        placed << round.tokens.at(p);
    if (placed == round.answer)
        solveRound();
    else
        registerMistake();
}

void PushQuizModel::removeToken(int i)
{
    if (!current(Kind::Arrange) || !m_built.contains(i))
        return;
    // Taking a token back reopens the round for placing and clears its mistake flag; the total in
    // m_mistakes stays.
    m_built.removeAll(i);
    m_hasMistakeThisRound = false;
    Q_EMIT changed();
}

// Returns whether the round was solved. Space around the typed text and letter case do not count;
// a wrong word leaves the round open.
bool PushQuizModel::checkTyped(const QString &typed)
{
    if (!m_word || !current(Kind::Type))
        return false;
    // In NFC on both sides: "café" typed with a combining accent is the stored "café".
    const auto form = QString::NormalizationForm_C;
    if (text::trimmedWhitespace(typed).normalized(form).toLower() == m_word->word.normalized(form).toLower()) {
        solveRound();
        return true;
    }
    registerMistake();
    return false;
}

void PushQuizModel::clearMistake()
{
    if (m_answered || !m_hasMistakeThisRound)
        return;
    m_hasMistakeThisRound = false;
    Q_EMIT changed();
}

void PushQuizModel::solveRound()
{
    // Closes input before any signal goes out, so a listener cannot answer the same round again.
    // The score is also raised before changed(), so listeners read the new value.
    m_answered = true;
    react(m_hasMistakeThisRound ? FoxMood::Idle : FoxMood::Happy);
    const bool point = !m_hasMistakeThisRound;
    if (point)
        ++m_score;
    Q_EMIT changed();
    if (point)
        Q_EMIT scoreChanged(m_score);
    advanceLater(shared_from_this());
}

void PushQuizModel::registerMistake()
{
    ++m_mistakes;
    m_hasMistakeThisRound = true;
    react(FoxMood::Sad);
    Q_EMIT changed();
    Q_EMIT mistakesChanged(m_mistakes);
}

// The shared_ptr parameter lives in the coroutine's frame and keeps the model alive through the
// pause.
QCoro::Task<> PushQuizModel::advanceLater(std::shared_ptr<PushQuizModel> self)
{
    // Only a clock going away cuts this sleep short; the quiz goes no further then.
    const bool waited = co_await Clock::instance().sleep(std::chrono::milliseconds(kAdvanceMs));
    if (!waited)
        co_return;
    self->advance();
}

QCoro::Task<> PushQuizModel::clearFlashLater(std::shared_ptr<PushQuizModel> self, int serial)
{
    co_await Clock::instance().sleep(std::chrono::milliseconds(kFlashMs));
    // Only the timer of the flash on show clears it.
    if (self->m_flashSerial != serial || !self->m_flash)
        co_return;
    self->m_flash.reset();
    Q_EMIT self->changed();
}

void PushQuizModel::advance()
{
    // The old round's state goes before the index moves and the signals follow both, so no
    // listener sees the new round with old selections.
    m_answered = false;
    m_built.clear();
    m_matched.clear();
    m_selectedLeft.reset();
    m_flash.reset();
    m_hasMistakeThisRound = false;
    ++m_index;
    Q_EMIT changed();
    Q_EMIT indexChanged(m_index);
    if (m_index >= m_rounds.size())
        report();
}

void PushQuizModel::report()
{
    if (m_reportStarted)
        return;
    m_reportStarted = true;
    if (!m_word || !m_services.practice) {
        finishReport();
        return;
    }
    words::PracticeBody body;
    body.exercise = QStringLiteral("recognition");
    // Fewer than half the points counts as wrong: of three rounds, one point gives 2 < 3 and is
    // wrong, two give 4 and are correct.
    body.outcome = m_score * 2 < m_rounds.size() ? QStringLiteral("wrong") : QStringLiteral("correct");
    body.mistakes = m_mistakes;
    // The reporter puts the returned word into the store, tries again when the report fails
    // and says so when it still does; the model lives until the report is over.
    m_services.practice->report(m_word->id, body, [self = shared_from_this()](const std::optional<words::PracticeResult> &) {
        self->finishReport();
    });
}

void PushQuizModel::finishReport()
{
    // Set before the signal, so a listener that asks finds the report done.
    m_reportDone = true;
    Q_EMIT reportFinished();
}

} // namespace vesk::push
