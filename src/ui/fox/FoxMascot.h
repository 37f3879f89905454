#pragma once

#include "ui/fox/FoxDriver.h"
#include "ui/fox/FoxMood.h"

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
// The fox paints its whole square, over its backdrop colour, so that nothing beneath it repaints
// at each frame. It draws frames only while someone can see them (the window shown, not
// minimised, not under a sheet); the idle pose moves slowly and runs at 30 frames a second,
// asking the clock for no more.
class FoxMascot : public QWidget
{
    Q_OBJECT
public:
    // Frames a second of the idle pose; every other mood runs at the clock's full rate.
    static constexpr int kIdleRate = 30;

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

    // The colour the fox stands on. By default the background of the nearest ancestor that fills
    // its background, else the window background; a fox on a card sets the card's colour.
    void setBackdrop(const QColor &color);
    QColor backdrop() const;

    // Whether a frame drawn now would be seen.
    bool isOnScreen() const;

    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void onTick(double time);
    // Tells the clock how fast the shown mood needs it.
    void updateRate();
    void startGreeting();
    void stopGreeting();
    void greetingEnded(quint64 generation);
    // The fox's side in device pixels, as its artwork is cached.
    int pixelSide(qreal devicePixelRatio) const;

    FoxMood m_mood;
    int m_side;
    bool m_greets;
    bool m_greeting = false;
    bool m_animating = false;
    FoxDriver m_driver;
    FoxArt *m_art = nullptr;
    QColor m_backdrop;
    std::optional<double> m_lastFrame; // clock time of the last frame asked for
    std::shared_ptr<std::stop_source> m_greetingStop;
    quint64 m_greetingGeneration = 0;
};

} // namespace vesk::ui
