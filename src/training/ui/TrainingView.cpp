#include "training/ui/TrainingView.h"

#include "core/i18n/Localization.h"
#include "platform/Speech.h"
#include "training/ui/ChoiceStepView.h"
#include "training/ui/MatchStepView.h"
#include "training/ui/RecallStepView.h"
#include "training/ui/SessionScreens.h"
#include "ui/Buttons.h"
#include "ui/FocusLayer.h"
#include "ui/Labels.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/fox/FoxReaction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk::training::ui {

using vesk::ui::ColorToken;
using vesk::ui::Theme;

namespace {

// The session reacts through the fox the steps show.
TrainingSession::Services withFox(TrainingSession::Services session, vesk::ui::FoxReaction *fox)
{
    session.fox = fox;
    return session;
}

} // namespace

TrainingView::TrainingView(Services services, QWidget *parent)
    : TrainingBackground(parent)
    , m_services(std::move(services))
    , m_session(new TrainingSession(withFox(m_services.session, m_services.fox), this))
{
    setObjectName(QStringLiteral("trainingView"));
    // Holds the focus for Escape when nothing in it does, but is no Tab stop: it shows no ring.
    setFocusPolicy(Qt::ClickFocus);
    m_stepServices.fox = m_services.fox;
    m_stepServices.speaker = m_services.session.speaker;
    m_stepServices.cards = m_services.session.cards;
    m_stepServices.random = m_services.session.random;
    m_stepServices.feedback = m_services.feedback;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    connect(m_session, &TrainingSession::changed, this, &TrainingView::refresh);
    connect(m_session, &TrainingSession::stepChanged, this, &TrainingView::buildStepView);
    connect(m_session, &TrainingSession::gainArrived, this, [this](qint64 gain) {
        if (auto *recall = qobject_cast<RecallStepView *>(m_stepView))
            recall->setGain(gain);
    });
    connect(m_session, &TrainingSession::closeRequested, this, [this] {
        if (m_closed)
            return;
        m_closed = true;
        if (m_services.dismiss)
            m_services.dismiss();
    });
    refresh();
}

TrainingView::~TrainingView()
{
    // Speech stops the moment the screen goes away.
    if (m_services.session.speaker)
        m_services.session.speaker->stop();
}

void TrainingView::showEvent(QShowEvent *event)
{
    TrainingBackground::showEvent(event);
    // The session starts once, however often the screen is shown.
    if (!m_session->hasStarted())
        m_session->start();
}

void TrainingView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // A step is never ended by a stray key: Escape pauses it, and the pause screen offers
        // the way out (its own Escape resumes).
        if (m_session->phase() == TrainingSession::Phase::Step)
            m_session->setPaused(!m_session->isPaused());
        else
            m_session->close();
        return;
    }
    TrainingBackground::keyPressEvent(event);
}

void TrainingView::resizeEvent(QResizeEvent *event)
{
    TrainingBackground::resizeEvent(event);
    if (m_pause)
        m_pause->setGeometry(rect());
}

void TrainingView::showPause(bool paused)
{
    if (!paused) {
        if (!m_pause || m_pause->isHidden())
            return;
        // The keyboard goes back to where the learner left the step from (the answer, or the
        // pause button), else to the pause button.
        const bool hadFocus = m_pause->isAncestorOf(QApplication::focusWidget());
        m_pause->hide();
        if (hadFocus) {
            if (m_resumeFocus && m_resumeFocus->isVisible() && m_resumeFocus->isEnabled() && isAncestorOf(m_resumeFocus))
                m_resumeFocus->setFocus(Qt::OtherFocusReason);
            else if (m_topBar && m_topBar->pauseButton()->isVisible())
                m_topBar->pauseButton()->setFocus(Qt::OtherFocusReason);
            else
                setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    // Made the first time the learner pauses, so opening the screen does not wait for it.
    if (!m_pause) {
        m_pause = new PauseOverlay(this);
        m_pause->setGeometry(rect());
        connect(m_pause, &PauseOverlay::resumeClicked, this, [this] { m_session->setPaused(false); });
        connect(m_pause, &PauseOverlay::exitClicked, m_session, &TrainingSession::close);
    }
    if (!m_pause->isHidden())
        return;
    m_pause->show();
    m_pause->raise();
    // The pause screen lies over the step: Resume takes the keyboard from the covered step.
    m_pause->resumeButton()->setFocus(Qt::OtherFocusReason);
}

void TrainingView::paintEvent(QPaintEvent *event)
{
    TrainingBackground::paintEvent(event);
    if (m_painted)
        return;
    m_painted = true;
    if (m_stepDue) {
        QMetaObject::invokeMethod(this, [this] {
            m_stepDue = false;
            refresh();
        }, Qt::QueuedConnection);
    }
}

QColor TrainingBackground::paintedBackground(const QRect &) const
{
    return vesk::ui::layered({Theme::background(), vesk::ui::withAlpha(Theme::accent(), 0.04)});
}

void TrainingBackground::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), paintedBackground(rect()));
}

void TrainingView::showContent(QWidget *content)
{
    if (content == m_current)
        return;
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // The focus in the content that goes stays with the screen: Escape still reaches it, and Tab
    // starts again from its first control. So does a focus on the sheet the screen lies in, or
    // nowhere at all, as when the screen has just opened.
    QWidget *focus = window()->focusWidget();
    const bool hadFocus = (m_current && m_current->isAncestorOf(focus)) || hasFocus()
                          || (isVisible() && (!focus || focus->isAncestorOf(this)));
    if (m_current) {
        layout->removeWidget(m_current);
        m_current->hide();
        m_current->deleteLater();
        if (m_current == m_stepPage) {
            m_stepPage = nullptr;
            m_stepView = nullptr;
            m_topBar = nullptr;
        }
        if (m_current == m_preparing)
            m_preparing = nullptr;
        if (m_current == m_summary)
            m_summary = nullptr;
        if (m_messageClose && m_current->isAncestorOf(m_messageClose)) {
            m_messageLabel = nullptr;
            m_messageClose = nullptr;
        }
    }
    m_current = content;
    layout->addWidget(content);
    content->show();
    if (hadFocus) {
        // The result opens on its first button; other views keep the focus on the screen.
        const QList<QWidget *> stops = content == m_summary ? vesk::ui::layerStops(m_summary) : QList<QWidget *>();
        if (!stops.isEmpty())
            stops.first()->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
    if (m_pause)
        m_pause->raise();
}

QWidget *TrainingView::messageBlock(const QString &text)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);
    column->addStretch(1);
    m_messageLabel = vesk::ui::label(text, 15, QFont::Normal, ColorToken::TextSecondary);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setObjectName(QStringLiteral("trainingMessage"));
    column->addWidget(m_messageLabel);
    auto *close = new vesk::ui::SecondaryButton(localized(QStringLiteral("common.close")));
    close->setMaximumWidth(200);
    close->setMinimumWidth(200);
    connect(close, &QAbstractButton::clicked, m_session, &TrainingSession::close);
    m_messageClose = close;
    column->addWidget(close, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return block;
}

QWidget *TrainingView::loadingBlock()
{
    // A spinner, and a way out while the words load.
    QWidget *block = messageBlock(QString());
    m_messageLabel->hide();
    static_cast<QVBoxLayout *>(block->layout())->insertWidget(1, new vesk::ui::Spinner(nullptr, 28), 0, Qt::AlignHCenter);
    return block;
}

void TrainingView::refresh()
{
    const TrainingSession::Phase phase = m_session->phase();
    if (m_session->isPaused() && (!m_pause || m_pause->isHidden())) {
        // Noted before the step closes its controls for the pause (a closed control drops the
        // focus): the control the learner resumes on.
        QWidget *focus = window()->focusWidget();
        m_resumeFocus = focus && isAncestorOf(focus) ? focus : nullptr;
    }
    setPausedEverywhere(m_session->isPaused());
    switch (phase) {
    case TrainingSession::Phase::Loading:
        if (m_shown != phase || !m_current)
            showContent(loadingBlock());
        break;
    case TrainingSession::Phase::Message: {
        const QString text = m_session->message();
        if (m_shown != phase || text != m_shownMessage || !m_current)
            showContent(messageBlock(text));
        m_shownMessage = text;
        break;
    }
    case TrainingSession::Phase::Preparing:
        if (!m_preparing || m_current != m_preparing) {
            m_preparing = new PreparingView;
            showContent(m_preparing);
        }
        m_preparing->setProgress(m_session->prepared(), m_session->preparingTotal());
        break;
    case TrainingSession::Phase::Summary:
        if (!m_summary || m_current != m_summary) {
            m_summary = new SessionCompleteView;
            connect(m_summary, &SessionCompleteView::retryClicked, m_session, &TrainingSession::retry);
            connect(m_summary, &SessionCompleteView::backClicked, m_session, &TrainingSession::close);
            showContent(m_summary);
        }
        m_summary->setStats(m_session->stats());
        break;
    case TrainingSession::Phase::Step:
        if (!m_stepPage || m_current != m_stepPage)
            buildStepView();
        break;
    }
    m_shown = phase;
    showPause(m_session->isPaused());
}

void TrainingView::buildStepView()
{
    const TrainingStep *step = m_session->currentStep();
    if (!step || m_session->phase() != TrainingSession::Phase::Step)
        return;
    // A step ready before the screen's first frame waits for it: building and painting the step
    // in the turn that shows the screen would hold the window up for both at once.
    if (!m_painted) {
        m_stepDue = true;
        return;
    }
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new TrainingTopBar;
    bar->setStep(m_session->stepIndex(), int(m_session->steps().size()), TrainingSession::sectionLabel(*step));
    connect(bar, &TrainingTopBar::closeClicked, m_session, &TrainingSession::close);
    connect(bar, &TrainingTopBar::pauseClicked, this, [this] { m_session->setPaused(true); });
    column->addWidget(bar);

    QWidget *view = nullptr;
    switch (step->kind) {
    case TrainingStep::Kind::Match: {
        auto *match = new MatchStepView(*step, m_stepServices);
        const QSet<QString> practiceIds = step->practiceIds;
        connect(match, &MatchStepView::solved, m_session, [this, practiceIds](const QList<MatchResult> &results) {
            m_session->matchSolved(results, practiceIds);
        });
        connect(match, &MatchStepView::next, m_session, &TrainingSession::advance);
        view = match;
        break;
    }
    case TrainingStep::Kind::Choice: {
        auto *choice = new ChoiceStepView(*step, m_stepServices);
        const words::Word word = step->word;
        connect(choice, &ChoiceStepView::answered, m_session, [this, word](bool right) { m_session->choiceAnswered(word, right); });
        connect(choice, &ChoiceStepView::next, m_session, &TrainingSession::advance);
        view = choice;
        break;
    }
    case TrainingStep::Kind::Recall: {
        auto *recall = new RecallStepView(*step, m_stepServices);
        const words::Word word = step->word;
        connect(recall, &RecallStepView::answered, m_session, [this, word](const RecallAnswer &answer) {
            m_session->recallAnswered(word, answer);
        });
        connect(recall, &RecallStepView::next, m_session, &TrainingSession::advance);
        recall->setGain(m_session->lastGain());
        view = recall;
        break;
    }
    }
    column->addWidget(view, 1);
    showContent(page);
    m_stepPage = page;
    m_stepView = view;
    m_topBar = bar;
    setPausedEverywhere(m_session->isPaused());
    // Every step starts with the keyboard on its answer: the first key answers, and the first
    // Tab goes on from there rather than to the close button.
    if (QWidget *answer = stepAnswer(); answer && window()->focusWidget() == this)
        answer->setFocus(Qt::OtherFocusReason);
}

QWidget *TrainingView::stepAnswer() const
{
    if (auto *choice = qobject_cast<ChoiceStepView *>(m_stepView))
        return choice->answerControl();
    if (auto *match = qobject_cast<MatchStepView *>(m_stepView))
        return match->answerControl();
    if (auto *recall = qobject_cast<RecallStepView *>(m_stepView))
        return recall->answerControl();
    return nullptr;
}

void TrainingView::setPausedEverywhere(bool paused)
{
    if (auto *choice = qobject_cast<ChoiceStepView *>(m_stepView))
        choice->setPaused(paused);
    else if (auto *match = qobject_cast<MatchStepView *>(m_stepView))
        match->setPaused(paused);
    else if (auto *recall = qobject_cast<RecallStepView *>(m_stepView))
        recall->setPaused(paused);
}

} // namespace vesk::training::ui
