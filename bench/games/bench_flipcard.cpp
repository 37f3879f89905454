// How long one frame of a turning flashcard costs: a 700 x 420 card painted mid-turn (its faces
// already painted once), at device pixel ratio 1. The target is under 4 ms a frame.
// Run by hand: QT_QPA_PLATFORM=offscreen bench_flipcard
#include "games/ui/FlipCard.h"
#include "ui/AnimationClock.h"
#include "platform/ProgramStart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace vesk;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::platform::Program<QApplication> app(argc, argv);
    vesk::ui::AnimationClock::instance().setReduceMotion(true);

    games::ui::FlipCard card;
    card.setCard({QStringLiteral("1"), QStringLiteral("serendipity"), QStringLiteral("счастливая случайность"),
                  QStringLiteral("приятная неожиданность"), QStringLiteral("Finding this café was pure ___.")});
    card.resize(700, 420);
    QImage target(700, 420, QImage::Format_ARGB32_Premultiplied);

    int failures = 0;
    for (const double angle : {35.0, 90.0 - 1, 90.0 + 1, 145.0}) {
        card.setAngle(angle);
        card.render(&target); // paints and caches the faces
        const int frames = 300;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < frames; ++i) {
            card.setAngle(angle + (i % 2) * 0.5);
            card.render(&target);
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6 / frames;
        std::printf("flip card 700x420 at %5.1f deg: %.3f ms a frame%s\n", angle, ms, ms < 4.0 ? "" : "  (over 4 ms)");
        if (ms >= 4.0)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
