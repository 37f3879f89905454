#pragma once

#include "games/GameReporter.h"
#include "games/GameWords.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QRandomGenerator;

namespace vesk {
namespace words {
class PracticeReporter;
class WordsStore;
}
namespace platform {
class Feedback;
class Speaker;
}
namespace ui {
class FoxReaction;
class GameGate;
}
}

namespace vesk::games {
struct RulesServices;
}

namespace vesk::games::ui {

// What a game screen is given: the learner's words and the shared services it reports through.
struct GameContext
{
    words::WordsStore *store = nullptr;
    vesk::ui::FoxReaction *fox = nullptr;
    platform::Feedback *feedback = nullptr;
    platform::Speaker *speaker = nullptr;
    words::PracticeReporter *practice = nullptr; // where the answers are reported
    QRandomGenerator *random = nullptr; // null: the global generator
};

// The frame of every game: the words model and the reporter, the gate while words load (or are
// too few), and one content widget that the game replaces as it goes.
class GameView : public QWidget
{
    Q_OBJECT
public:
    GameView(GameContext context, int wordCount, const QString &exercise, QWidget *parent = nullptr);

    // The game screen calls start() on its first appearance only (later appearances leave a
    // running game as it is), and passes on each appearance and disappearance.
    void start();
    bool started() const { return m_started; }
    virtual void appeared() {}
    virtual void disappeared() {}
    // Shows what the game's state calls for.
    virtual void render() = 0;
    // Puts the keyboard focus where the learner types now (the answer field of a typing game),
    // unless the focus is somewhere else the learner chose, outside this game's screen.
    void takeFocus();

    GameWordsModel &model() const { return *m_model; }
    GameReporter &reporter() { return m_reporter; }
    QWidget *content() const { return m_content; }
    vesk::ui::GameGate *gate() const;

protected:
    // Where the keys go while the current content shows: its first text field by default; a
    // game that reads keys itself answers itself.
    virtual QWidget *focusTarget() const;
    // The first of `controls` the learner can use (enabled and not hidden); null when none is:
    // the focus target of a game answered by buttons.
    template<typename Control>
    static QWidget *firstOpen(const QList<Control *> &controls)
    {
        for (Control *control : controls)
            if (control && control->isEnabled() && !control->isHidden())
                return control;
        return nullptr;
    }
    // A focused control that the game disables or hides hands the focus to the game, never on
    // to the next control of the window (a tab button that Enter would then press).
    bool focusNextPrevChild(bool next) override;
    // Runs once the words are there (and again after a retried load).
    virtual void wordsLoaded() {}
    // Shows the gate instead of the game while loading, after a failed load, or with fewer than
    // `minimum` words; true when it did.
    bool gateIfNeeded(int minimum);
    // Puts `widget` in place of the current content (the old one is deleted later).
    void setContent(QWidget *widget);
    RulesServices rulesServices();
    const GameContext &context() const { return m_context; }
    QList<words::Word> storeWords() const;

private:
    void retry();

    GameContext m_context;
    GameWordsModel *m_model;
    GameReporter m_reporter;
    QPointer<QWidget> m_content;
    bool m_started = false;
};

} // namespace vesk::games::ui
