/*
 * Runs the frame around a game: it loads the words, lets the game render and keeps one content
 * widget in the layout. The constructor puts up a loading gate; start() and retry() then wait for
 * the model and call wordsLoaded() before render(), so a game can prepare its state before it is
 * shown. The view may be deleted during that wait, so the coroutines hold it by QPointer and check
 * it afterwards.
 */
#include "games/ui/GameView.h"

#include "games/GameRules.h"
#include "ui/fox/FoxReaction.h"
#include "ui/GameGate.h"
#include "ui/GameResultView.h"
#include "ui/Keyboard.h"
#include "ui/WindowToolbar.h"
#include "words/WordsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vesk::games::ui {

GameView::GameView(GameContext context, int wordCount, const QString &exercise, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(new GameWordsModel(wordCount, context.random, this))
    , m_reporter(exercise, context.practice, *context.fox)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setContent(new vesk::ui::GameGate(vesk::ui::GameGate::State::Loading));
}

vesk::ui::GameGate *GameView::gate() const
{
    return qobject_cast<vesk::ui::GameGate *>(m_content.data());
}

void GameView::start()
{
    if (m_started)
        return;
    m_started = true;
    QPointer<GameView> self(this);
    // The lambda captures nothing on purpose: parameters passed by value are kept in the coroutine
    // frame, while captures would die with the temporary lambda at the end of this statement,
    // before the load resumes.
    [](QPointer<GameView> self, QPointer<GameWordsModel> model, QPointer<words::WordsStore> store) -> QCoro::Task<> {
        co_await GameWordsModel::loadGameWords(model, store);
        if (!self)
            co_return;
        if (!self->m_model->loaded()) {
            // No store to load from: nothing to play with.
            self->m_model->buildGameWords({});
        }
        self->wordsLoaded();
        self->render();
    }(self, m_model, m_context.store);
}

void GameView::retry()
{
    QPointer<GameView> self(this);
    [](QPointer<GameView> self, QPointer<GameWordsModel> model, QPointer<words::WordsStore> store) -> QCoro::Task<> {
        if (self)
            self->render();
        co_await GameWordsModel::retryLoad(model, store);
        if (!self)
            co_return;
        self->wordsLoaded();
        self->render();
    }(self, m_model, m_context.store);
}

// The order of the tests matters: the word count is looked at only once a load has finished
// without failing. With a minimum of 4, three words show the gate and four return false.
bool GameView::gateIfNeeded(int minimum)
{
    vesk::ui::GameGate::State state;
    if (!m_model->loaded())
        state = vesk::ui::GameGate::State::Loading;
    else if (m_model->loadFailed())
        state = vesk::ui::GameGate::State::LoadFailed;
    else if (m_model->words().size() < minimum)
        state = vesk::ui::GameGate::State::NotEnoughWords;
    else
        return false;
    // A gate already on show only changes its state, which keeps its signal connection and its
    // focus.
    if (vesk::ui::GameGate *existing = gate()) {
        existing->setState(state);
        return true;
    }
    setContent(new vesk::ui::GameGate(state));
    return true;
}

void GameView::setContent(QWidget *widget)
{
    if (widget == m_content)
        return;
    // Moves the focus to the view before the old content is hidden. Otherwise Qt would pass it to
    // another control of the window, and takeFocus() would take that for the learner's choice.
    if (m_content && m_content->isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
        // Deletion waits for the event loop because the old widget may be the gate whose own
        // signal led here through retry() and render().
        m_content->deleteLater();
    }
    m_content = widget;
    if (widget) {
        if (auto *g = qobject_cast<vesk::ui::GameGate *>(widget))
            connect(g, &vesk::ui::GameGate::refreshRequested, this, &GameView::retry, Qt::UniqueConnection);
        layout()->addWidget(widget);
        widget->show();
        takeFocus();
    }
}

QWidget *GameView::focusTarget() const
{
    return vesk::ui::firstField(m_content);
}

void GameView::takeFocus()
{
    // An end screen opens on its action (Play again), whatever the game answers with; one with
    // no action on the page's Back, as leaving is all there is left to do.
    auto *end = qobject_cast<vesk::ui::GameResultView *>(m_content.data());
    QWidget *target = end ? end->actionButton() : focusTarget();
    if (end && !target) {
        if (QWidget *toolbar = vesk::ui::windowToolbarOf(this))
            target = toolbar->findChild<QAbstractButton *>(QStringLiteral("windowBack"));
    }
    if (!target || !isVisible())
        return;
    // The page this game is shown on: the one the navigation stack holds, or the window.
    QWidget *page = this;
    while (page->parentWidget() && !page->isWindow() && !qobject_cast<QStackedWidget *>(page->parentWidget()))
        page = page->parentWidget();
    QWidget *focus = QApplication::focusWidget();
    // Focus elsewhere in the same window is left alone. Focus on the page, inside it, in another
    // window or nowhere gives way to the target.
    if (focus && focus != page && !page->isAncestorOf(focus) && focus->window() == window())
        return;
    target->setFocus(Qt::OtherFocusReason);
}

// Qt also calls this when the focused control is disabled or hidden, not just for Tab. In that
// case the view takes the focus, and returning true ends the search for a next control.
bool GameView::focusNextPrevChild(bool next)
{
    QWidget *focus = QApplication::focusWidget();
    if (isVisible() && focus && focus != this && isAncestorOf(focus) && (!focus->isEnabled() || !focus->isVisible())) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

RulesServices GameView::rulesServices()
{
    // The reporter is a member of this view, so the pointer to it is valid only as long as the
    // view lives.
    return RulesServices{m_model, &m_reporter, m_context.fox, m_context.feedback};
}

QList<words::Word> GameView::storeWords() const
{
    return m_context.store ? m_context.store->words() : QList<words::Word>{};
}

} // namespace vesk::games::ui
