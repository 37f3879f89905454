#pragma once

#include "ui/AnimationClock.h"
#include "ui/fox/FoxDriver.h"
#include "ui/fox/FoxFrame.h"
#include "core/fox/FoxMood.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <stop_token>

namespace vesk::ui {

class FoxArt;

// The fox: a size x size square showing one mood, animated from the shared animation clock
// while it is visible. A greeting fox waves for its first 2.4 s on screen. With Reduce Motion
// it stands still in the first pose of its mood. Decoration only: hidden from accessibility.
//
// The fox paints its square opaque, over its backdrop colour, so that nothing beneath it
// repaints at each frame (translucent where the backdrop is no single colour). It follows the clock only while someone can see it (the window shown,
// not minimised, not under a sheet): otherwise it leaves the clock and comes back when the
// window or the sheet changes. A mood a screen rests on (idle, thinking, sad) moves slowly and is
// looked at 30 times a second, every other mood at the clock's full rate; a frame is drawn only
// when some layer moved visibly since it was last drawn, and only over the layers that moved,
// and the fox tells the clock when its picture will next change so that no tick wakes the
// process before then. The gentle motions of a resting mood are drawn no more than
// foxRestingRate() times a second, its blink and any blend into it at every frame looked at
// (nextFoxFrame).
class FoxMascot : public QWidget
{
    Q_OBJECT
public:
    // Frames a second of a resting mood; every other mood runs at the clock's full rate.
    static constexpr int kRestingRate = 30;
    // Frames a second `mood` is looked at.
    static int rateFor(FoxMood mood)
    {
        return foxRestingRate(mood) > 0 ? kRestingRate : AnimationClock::kFullRate;
    }

    FoxMascot(FoxMood mood, int size, bool greets = false, QWidget *parent = nullptr);
    ~FoxMascot() override;

    FoxMood mood() const { return m_mood; }
    void setMood(FoxMood mood);
    int side() const { return m_side; }
    bool greets() const { return m_greets; }
    bool isGreeting() const { return m_greeting; }
    // wave while greeting, otherwise the mood.
    FoxMood shownMood() const { return m_greeting ? FoxMood::Wave : m_mood; }
    // Whether the fox follows the clock now (only while it is visible).
    bool isAnimating() const { return m_animating; }
    // The pose for the current instant; what the next paint draws.
    FoxPose currentPose();

    // Another set of images (tests); the program's own when null.
    void setArt(FoxArt *art);

    // The colour the fox stands on. By default the colour painted beneath it by the nearest
    // ancestor that paints its background (colourBeneath); a fox on a card sets the card's colour.
    // Invalid when what is beneath is no single colour: the fox then paints translucent.
    void setBackdrop(const QColor &color);
    QColor backdrop() const;

    // Whether a frame drawn now would be seen.
    bool isOnScreen() const;
    // Whether the fox left the clock because nobody sees it (while it is visible).
    bool isParked() const { return m_parked; }
    // How far ahead the fox looks for its next change, in frames of its rate.
    static constexpr int kLookAhead = 30;

    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTick(double time);
    FoxPose poseAt(double time);
    // Frames a second the shown mood is looked at.
    int rate() const;
    // Tells the clock how fast the shown mood needs it, and forgets any wait.
    void updateRate();
    // Draws what changed at `time` and tells the clock when the next change comes.
    void frame(double time);
    // Forgets what is on screen: the next paint draws the whole fox afresh.
    void redrawAll();
    // Paints opaque over a known backdrop colour, translucent otherwise; true when that changed.
    bool followBackdrop();
    // The fox's side in device pixels, as its artwork is cached: on its screen now, or at a ratio.
    int pixelSide() const;
    int pixelSide(qreal devicePixelRatio) const;
    FoxArt &art() const;
    // Leaves the clock while nobody sees the fox; comes back once someone may.
    void park();
    void checkSeen();
    void watchWindow(bool on);
    void unwatchSheets();
    void startGreeting();
    void stopGreeting();
    void greetingEnded(quint64 generation);

    FoxMood m_mood;
    int m_side;
    bool m_greets;
    bool m_greeting = false;
    bool m_animating = false;
    FoxDriver m_driver;
    FoxArt *m_art = nullptr;
    QColor m_backdrop;
    bool m_parked = false;
    FoxFrame m_shown;                  // the layers as they are on screen
    std::optional<double> m_lastFrame; // clock time of the last frame looked at
    double m_due = 0;                  // clock time of the next frame needed, after m_lastFrame
    std::optional<double> m_drawnAt;   // clock time of the last frame that changed the picture
    QPointer<QWidget> m_watchedWindow;
    QList<QPointer<QWidget>> m_watchedSheets;
    std::shared_ptr<std::stop_source> m_greetingStop;
    quint64 m_greetingGeneration = 0;
};

} // namespace vesk::ui
