// How long one fox frame costs: evaluating a pose, and painting a 200-point fox (at device
// pixel ratio 1 and 2) from the cached layers; then what an idle fox visible in a window costs
// the process, in percent of one core. Run by hand on an X display (xvfb-run -a bench_fox) for
// the window figure as the program pays it; QT_QPA_PLATFORM=offscreen for the frames alone.
#include "ui/fox/FoxDriver.h"
#include "ui/fox/FoxLayers.h"

#include "ui/AnimationClock.h"
#include "ui/Theme.h"
#include "ui/fox/FoxEmptyState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <ctime>
#include <functional>

using namespace vesk::ui;

namespace {

double cpuNanos()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts); // all threads, Qt's raster helpers included
    return ts.tv_sec * 1e9 + ts.tv_nsec;
}

double lastCpuMicros = 0;

// Wall-clock microseconds per call; the CPU time per call (every thread) is left in lastCpuMicros.
double microsPer(int iterations, const std::function<void(int)> &body)
{
    QElapsedTimer timer;
    const double cpuStart = cpuNanos();
    timer.start();
    for (int i = 0; i < iterations; ++i)
        body(i);
    lastCpuMicros = (cpuNanos() - cpuStart) / 1000.0 / iterations;
    return double(timer.nsecsElapsed()) / 1000.0 / iterations;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    double sink = 0;

    for (FoxMood mood : allFoxMoods) {
        FoxDriver driver(0);
        const double us = microsPer(200000, [&](int i) {
            sink += driver.setDriverMood(mood, i * 0.016)[FoxParam::headY];
        });
        std::printf("pose %-10s %7.3f us\n", qPrintable(foxMoodName(mood)), us);
    }
    {
        FoxDriver driver(0);
        const double us = microsPer(200000, [&](int i) {
            // A mood change every 10 frames, so most frames blend.
            sink += driver.setDriverMood(allFoxMoods[(i / 10) % 8], i * 0.016)[FoxParam::headY];
        });
        std::printf("pose blending   %7.3f us\n", us);
    }

    for (qreal dpr : {1.0, 2.0}) {
        QImage image(int(200 * dpr), int(200 * dpr), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        FoxArt art(QStringLiteral(":/images/fox"));
        QElapsedTimer first;
        first.start();
        {
            QPainter p(&image);
            FoxDriver driver(0);
            for (FoxMood mood : allFoxMoods)
                paintFox(p, QRectF(0, 0, 200, 200), driver.foxPose(mood, 0.5), art);
        }
        std::printf("first paint (rasterise %d layers) at dpr %.0f: %.2f ms\n", art.rasterisations(), dpr,
                    first.nsecsElapsed() / 1e6);
        const double clearOnly = microsPer(2000, [&](int) {
            image.fill(Qt::transparent);
            QPainter p(&image);
        });
        std::printf("clear and begin a painter, dpr %.0f: %.1f us\n", dpr, clearOnly);
        for (FoxMood mood : allFoxMoods) {
            FoxDriver driver(0);
            const double us = microsPer(2000, [&](int i) {
                image.fill(Qt::transparent);
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                paintFox(p, QRectF(0, 0, 200, 200), driver.setDriverMood(mood, i * 0.016), art);
            });
            std::printf("frame dpr %.0f %-10s %7.1f us wall, %7.1f us cpu (pose + clear + paint)\n", dpr,
                        qPrintable(foxMoodName(mood)), us, lastCpuMicros);
        }
    }

    {
        // An empty word list's fox in a window of the program's size, once its greeting is over.
        AnimationClock::instance().setReduceMotion(false);
        QWidget window;
        window.resize(1100, 760);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Theme::background());
        window.setPalette(palette);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new FoxEmptyState(FoxMood::Idle, QStringLiteral("No words yet"), std::nullopt, &window));
        window.show();
        auto wait = [](int ms) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        };
        wait(3500);
        QElapsedTimer wall;
        const double cpuStart = cpuNanos();
        wall.start();
        wait(5000);
        const double share = (cpuNanos() - cpuStart) / double(wall.nsecsElapsed()) * 100.0;
        std::printf("idle fox visible in a window (%s): %.2f %% of a core (goal <= 1 %%)\n",
                    qPrintable(QGuiApplication::platformName()), share);
        window.showMinimized();
        wait(500);
        const double hiddenStart = cpuNanos();
        wall.restart();
        wait(2000);
        std::printf("the same window minimised: %.2f %% of a core\n",
                    (cpuNanos() - hiddenStart) / double(wall.nsecsElapsed()) * 100.0);
    }
    return sink == 12345.678 ? 1 : 0;
}
