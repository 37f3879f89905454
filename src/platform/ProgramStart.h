#pragma once

#include <QCoreApplication>

// How the program's process starts, for main() and every benchmark alike, so that what a
// benchmark measures is what the program does: the allocator's settings, made before anything
// is allocated, then the application object with the program's names, version and icon and the
// bound on every picture it decodes.
namespace vesk::platform {

struct StartOptions
{
    // Blocks of 1 MiB and more are mapped each on its own (mapBigBlocksApart); false keeps the
    // allocator's own settings (a benchmark's comparison).
    bool mapBigBlocksApart = true;
    // Until the window is up, the heaps grow and give room back in big steps
    // (beginBigHeapSteps()); whoever shows the window ends them. The program's own start and
    // the benchmarks that time it; work timed later runs with the usual steps, as the program's
    // does once its window is up.
    bool bigHeapStepsWhileStarting = false;
};

// main()'s options.
StartOptions programStartOptions();
// Those of a benchmark that starts the program as main() does and times that start: main()'s,
// but "--allocator-defaults" among its arguments keeps the allocator's own settings, to measure
// what the program's buy.
StartOptions programStartOptions(int argc, char **argv);

// Those of a benchmark that times work done once the program is up (the heaps' usual steps);
// "--allocator-defaults" likewise.
StartOptions benchmarkStartOptions(int argc, char **argv);

// Before the application object exists.
void prepareProcess(const StartOptions &options = {});
// Once it exists.
void prepareApplication();

namespace detail {
struct ProcessPrepared
{
    explicit ProcessPrepared(const StartOptions &options) { prepareProcess(options); }
};
} // namespace detail

// The application object of the program's start: `App` is QApplication for the program and the
// benchmarks that show screens, QCoreApplication (or QGuiApplication) for those that show none.
// Written where main() would write `App app(argc, argv);`.
template <class App>
class Program : private detail::ProcessPrepared, public App
{
public:
    Program(int &argc, char **argv, const StartOptions &options = {})
        : detail::ProcessPrepared(options)
        , App(argc, argv)
    {
        prepareApplication();
    }
};

} // namespace vesk::platform
