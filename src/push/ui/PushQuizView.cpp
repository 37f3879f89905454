/*
 * Runs the root page of the quiz sheet: each appearance starts a new quiz, and the model's signals
 * decide which page of a widget stack is on show. start() drops the old model, waits for the word
 * list and hands a new model to setModel(), which opens the word screen when the model found no
 * word and otherwise connects the signals and shows the first round. After that, indexChanged
 * leads to showRound(), which builds a new round widget, or to showDone(), which builds the
 * result. start() and disappeared() share a generation counter, so a start that was overtaken
 * during its wait gives up.
 */
#include "push/ui/PushQuizView.h"

#include "core/i18n/Localization.h"
#include "platform/Feedback.h"
#include "push/ui/QuizRounds.h"
#include "push/ui/QuizTile.h"
#include "ui/Buttons.h"
#include "ui/GameHeader.h"
#include "ui/GameResultView.h"
#include "ui/ProgressStrip.h"
#include "ui/ScoreBadge.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/fox/FoxCoach.h"
#include "ui/fox/FoxMascot.h"
#include "ui/fox/FoxReaction.h"
#include "wordcard/ui/Install.h"
#include "words/WordsStore.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vesk::push::ui {

using vesk::ui::ColorToken;
using vesk::FoxMood;
using vesk::ui::Theme;

namespace {

// Sizes of the sheet, in one place.
struct SheetStyle
{
    static constexpr int waitingFox = 140;
    static constexpr int coachFox = 80;
    static constexpr int sidePadding = 20;
    static constexpr int topPadding = 4;
    static constexpr int bottomPadding = 20;
    static constexpr int spacing = 16;
    static constexpr int doneSpacing = 12;
    static constexpr double greetSettleSeconds = 2.4;
};

// The result's fox: happy from 70 % of the rounds, sad under 40 %, idle between.
FoxMood doneMood(int score, int count)
{
    // Both limits are compared in whole numbers, so nothing is rounded. With 3 rounds, 3 points
    // give 30 >= 21 and a happy fox, 2 points give 20, which is neither >= 21 nor < 12, so idle,
    // and 1 point gives 10 < 12, so sad.
    if (score * 10 >= count * 7)
        return FoxMood::Happy;
    if (score * 10 < count * 4)
        return FoxMood::Sad;
    return FoxMood::Idle;
}

} // namespace

// Builds the two fixed pages, waiting and running; the word screen and the result join the stack
// when they are first needed. The fox must not be null, as the coach is built from a reference to
// it.
PushQuizView::PushQuizView(QString term, PushQuizSheetServices services, QWidget *parent)
    : QWidget(parent)
    , m_term(std::move(term))
    , m_services(std::move(services))
{
    // Every model reacts through the sheet's own fox.
    m_services.quiz.fox = m_services.fox;
    setObjectName(QStringLiteral("pushQuiz"));
    // A plain child widget does not paint its own background, so without the auto fill the window
    // colour set below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::background());
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    m_waiting = new QWidget(m_pages);
    auto *waiting = new QVBoxLayout(m_waiting);
    waiting->addStretch();
    waiting->addWidget(new vesk::ui::FoxMascot(FoxMood::Wave, SheetStyle::waitingFox, false, m_waiting), 0,
                       Qt::AlignCenter);
    waiting->addStretch();
    m_pages->addWidget(m_waiting);

    m_running = new QWidget(m_pages);
    auto *running = new QVBoxLayout(m_running);
    running->setContentsMargins(0, 8, 0, 0);
    running->setSpacing(0);
    // The coach sits above the scroll area, not inside it, so it stays in sight while a round
    // scrolls and is kept when the round's content is replaced.
    auto *coach = new vesk::ui::FoxCoach(SheetStyle::coachFox, *m_services.fox, m_running);
    running->addWidget(coach, 0, Qt::AlignHCenter);
    m_scroll = new QScrollArea(m_running);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // With the bar permanently there, the width a round gets does not depend on how tall it is.
    // Sideways scrolling is off, so the content has to fit that width.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    running->addWidget(m_scroll, 1);
    m_pages->addWidget(m_running);
}

PushQuizView::~PushQuizView() = default;

vesk::ui::NavStack *PushQuizView::makeSheet(QString term, PushQuizSheetServices services, QWidget *parent)
{
    auto *view = new PushQuizView(std::move(term), std::move(services));
    return new vesk::ui::NavStack(view, parent);
}

// Searches upwards at the time of the call, because the view is built without a parent and is
// placed under its stack only afterwards. Null when no ancestor is a stack, so callers must test
// it.
vesk::ui::NavStack *PushQuizView::stack() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *s = qobject_cast<vesk::ui::NavStack *>(w))
            return s;
    return nullptr;
}

void PushQuizView::appeared()
{
    // The returned task is dropped and the coroutine runs on by itself, which is why start() has
    // to find out after its wait whether the view is still there.
    start();
}

void PushQuizView::disappeared()
{
    // Cancels a start that is still waiting for the word list.
    ++m_generation;
}

QCoro::Task<> PushQuizView::start()
{
    // Taking a new number overtakes a start that is still waiting. If the page appears (1),
    // disappears (2) and appears again (3), the first start wakes up, finds 3 instead of its 1 and
    // stops, so only the last one makes a model.
    const int generation = ++m_generation;
    // The view can be deleted during the wait. The pointer is tested before the generation is
    // read, since that read already needs a living view.
    QPointer<PushQuizView> self(this);
    setModel(nullptr);
    words::WordsStore *words = m_services.words;
    if (words)
        co_await words->load(false);
    if (!self || generation != self->m_generation)
        co_return;
    // The outcome of the load is not looked at: the quiz uses the words the store holds now.
    // Without a store the list is empty, no word is found and setModel() goes to the word screen.
    const QList<words::Word> list = words ? words->words() : QList<words::Word>{};
    self->setModel(PushQuizModel::create(self->m_term, list, words, self->m_services.quiz));
}

void PushQuizView::setModel(std::shared_ptr<PushQuizModel> model)
{
    // The old model may live on through its pending steps. Left connected, its later signals would
    // run slots that read m_model, which by then is null or another model.
    if (m_model)
        m_model->disconnect(this);
    // The old model keeps what it holds of itself (a report on its way).
    m_model = std::move(model);
    if (!m_model) {
        showScreen(Screen::Waiting);
        return;
    }
    if (!m_model->word()) {
        // Made once and kept for later appearances, as the term stays the same for the life of the
        // view.
        if (!m_wordScreen) {
            m_wordScreen = wordcard::ui::makeWordScreen(m_term, m_services.words, *m_services.client, m_services.toast,
                                                        m_services.speaker, m_services.drafts, *m_services.defaults);
            m_pages->addWidget(m_wordScreen);
        }
        showScreen(Screen::WordScreen);
        return;
    }
    // The slots reach the model through m_model and capture no shared pointer: a connection that
    // owned its own sender would keep the model alive. isFinished() is asked first because past
    // the last round there is no current round for showRound() to read.
    connect(m_model.get(), &PushQuizModel::indexChanged, this, [this] {
        if (m_model->isFinished())
            showDone();
        else
            showRound();
    });
    connect(m_model.get(), &PushQuizModel::scoreChanged, this, [this] {
        if (m_score)
            m_score->setScore(m_model->score());
        if (m_services.feedback)
            m_services.feedback->success();
    });
    connect(m_model.get(), &PushQuizModel::mistakesChanged, this, [this] {
        if (m_services.feedback)
            m_services.feedback->error();
    });
    // Shown by hand, because connections made after create() cannot hear anything the model
    // emitted before.
    showRound();
}

// The page for the screen must already be in the stack, so callers build the word screen or the
// result before they come here.
void PushQuizView::showScreen(Screen screen)
{
    m_screen = screen;
    switch (screen) {
    case Screen::Waiting:
        m_pages->setCurrentWidget(m_waiting);
        break;
    case Screen::WordScreen:
        m_pages->setCurrentWidget(m_wordScreen);
        break;
    case Screen::Running:
        m_pages->setCurrentWidget(m_running);
        break;
    case Screen::Done:
        m_pages->setCurrentWidget(m_done);
        break;
    }
}

void PushQuizView::greet()
{
    m_services.fox->react(FoxMood::Wave, FoxMood::Thinking, SheetStyle::greetSettleSeconds);
}

// Needs a model with a current round, as the pointer from currentRound() is used without a test.
void PushQuizView::showRound()
{
    PushQuizModel &model = *m_model;
    const PushQuizRound &round = *model.currentRound();
    const int count = int(model.rounds().size());

    // Each round gets a content of its own, so it starts scrolled to the top.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("roundContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(SheetStyle::sidePadding, SheetStyle::topPadding, SheetStyle::sidePadding,
                               SheetStyle::bottomPadding);
    column->setSpacing(SheetStyle::spacing);
    // The strip shows the rounds already behind the learner while the number counts from one: in 3
    // rounds the second has index 1, so progress 1/3 and position 2. The casts to double matter,
    // as 1 / 3 in integers is 0.
    auto *header = new vesk::ui::GameHeader({.positionSize = 15,
                                             .score = model.score(),
                                             .progress = double(model.index()) / double(count),
                                             .stripGap = SheetStyle::spacing},
                                            content);
    // These parts belong to this round's header and go away with its content, so the pointers are
    // taken anew each round. The scoreChanged slot then updates the badge on show.
    m_header = header->position();
    m_header->setObjectName(QStringLiteral("roundNumber"));
    header->setPosition(model.index() + 1, count);
    m_score = header->score();
    m_progress = header->progress();
    column->addWidget(header);

    QWidget *view = nullptr;
    switch (round.kind) {
    case PushQuizRound::Kind::Arrange:
        view = new ArrangeRoundView(model, round, *model.word(), content);
        break;
    case PushQuizRound::Kind::Pairs:
        view = new PairsRoundView(model, round, content);
        break;
    case PushQuizRound::Kind::Judge:
        view = new JudgeRoundView(model, round, *model.word(), content);
        break;
    case PushQuizRound::Kind::Type:
        view = new TypeRoundView(model, *model.word(), content);
        break;
    }
    m_round = view;
    column->addWidget(view);
    column->addStretch();

    // takeWidget() hands the old content back to us, where setWidget() alone would delete it at
    // once. Deleting it later lets a handler of the old round that is still running finish first.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(content);
    m_scroll->verticalScrollBar()->setValue(0);
    showScreen(Screen::Running);
    greet();
    // Each round opens with the keyboard on its answer, never on the sheet's close button that
    // the next Enter would press: the first letter (typed letters build the word from the
    // start), the first of no / yes, the first word to pair, the field to type in.
    if (auto *arrange = qobject_cast<ArrangeRoundView *>(view))
        arrange->focusFirstTile();
    else if (auto *judge = qobject_cast<JudgeRoundView *>(view))
        judge->noButton()->setFocus(Qt::OtherFocusReason);
    else if (auto *pairs = qobject_cast<PairsRoundView *>(view); pairs && !pairs->leftTiles().isEmpty())
        pairs->leftTiles().first()->setFocus(Qt::OtherFocusReason);
    else if (auto *type = qobject_cast<TypeRoundView *>(view))
        type->field()->setFocus(Qt::OtherFocusReason);
}

void PushQuizView::showDone()
{
    PushQuizModel &model = *m_model;
    const int score = model.score();
    const int count = int(model.rounds().size());
    // A copy, because the slot of the link below keeps it and may run when m_model holds something
    // else.
    const QString word = model.word()->word;
    const LocalizedArgs args{{QStringLiteral("score"), score}, {QStringLiteral("total"), count},
                             {QStringLiteral("word"), word}};

    vesk::ui::GameResult result;
    result.mood = doneMood(score, count);
    result.title = localized(QStringLiteral("pushQuiz.doneTitle"));
    // Half the rounds is enough for the good text, doubled to stay in integers: 2 of 3 gives 4 >=
    // 3, 1 of 3 gives 2 < 3. So 2 of 3 pairs the good text with an idle fox.
    result.subtitle = localized(score * 2 >= count ? QStringLiteral("pushQuiz.doneGood") : QStringLiteral("pushQuiz.doneBad"),
                                args);
    result.actionTitle = localized(QStringLiteral("pushQuiz.finish"));
    // Holds a copy of the callback and not the view, so it does not lean on the view while the
    // sheet closes.
    result.action = [dismiss = m_services.dismiss] {
        if (dismiss)
            dismiss();
    };

    // The score and texts of a result are fixed when it is built, so one left by an earlier quiz
    // is replaced, not updated.
    if (m_done) {
        m_pages->removeWidget(m_done);
        m_done->deleteLater();
    }
    auto *done = new QWidget(m_pages);
    done->setObjectName(QStringLiteral("done"));
    auto *column = new QVBoxLayout(done);
    column->setSpacing(SheetStyle::doneSpacing);
    column->addStretch();
    auto *end = new vesk::ui::GameResultView(result, *m_services.fox, done);
    column->addWidget(end);
    m_openWord = new vesk::ui::LinkButton(localized(QStringLiteral("pushQuiz.openLab")),
                                          vesk::ui::systemFont(15, QFont::DemiBold), done);
    m_openWord->setObjectName(QStringLiteral("openWord"));
    connect(m_openWord, &QAbstractButton::clicked, this, [this, word] {
        // The stack is looked up before the card is made, so outside a stack the click does
        // nothing and no card is left without an owner.
        if (vesk::ui::NavStack *s = stack())
            s->push(vesk::ui::withSheetHeader(
                wordcard::ui::makeWordScreen(word, m_services.words, *m_services.client, m_services.toast, m_services.speaker,
                                             m_services.drafts, *m_services.defaults),
                word));
    });
    column->addWidget(m_openWord, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    column->addStretch();
    m_done = done;
    m_pages->addWidget(done);
    showScreen(Screen::Done);
    // Enter ends the quiz from its result.
    end->actionButton()->setFocus(Qt::OtherFocusReason);
}

} // namespace vesk::push::ui
