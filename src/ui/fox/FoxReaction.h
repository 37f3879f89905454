#pragma once

#include "core/fox/FoxReactionPort.h"
#include "core/fox/FoxMood.h"

#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>

// The one reaction every coach fox shows: practice screens call react() after each answer and
// the fox shows the mood at once, chirps, and settles back after a delay unless another
// reaction comes first. VESKApp builds the program's one and hands it to every practice screen.
namespace vesk::ui {

class FoxReaction : public QObject, public FoxReactionPort
{
    Q_OBJECT
public:
    using Chirp = std::function<void(FoxMood)>;

    // `chirp` plays each mood's sound (the program's plays the fox's voice; tests record them).
    explicit FoxReaction(Chirp chirp, QObject *parent = nullptr);
    ~FoxReaction() override;

    FoxMood mood() const { return m_mood; }
    void setMood(FoxMood mood);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    // Whether a settle is still waiting.
    bool settlePending() const { return m_settle != nullptr && !m_settle->stop_requested(); }

    // Shows `mood` now and chirps (even when it was already showing), then after `delaySeconds`
    // settles to `settle` and chirps again, unless a later react() cancelled that.
    void react(FoxMood mood, FoxMood settle, double delaySeconds) override;

Q_SIGNALS:
    void moodChanged(vesk::FoxMood mood);
    void hiddenChanged(bool hidden);

private:
    void chirp(FoxMood mood);
    void settleTo(FoxMood mood);

    Chirp m_chirp;
    FoxMood m_mood = FoxMood::Idle;
    bool m_hidden = false;
    std::shared_ptr<std::stop_source> m_settle;
};

} // namespace vesk::ui
