#pragma once

#include <QCoreApplication>

// How the program's process starts, for main() and every benchmark alike, so that what a
// benchmark measures is what the program does: the application object with the program's
// names, version and icon and the bound on every picture it decodes. The allocator keeps its own
// settings while the program starts: it adjusts which blocks it maps on their own, and so the
// buffers of a big piece of work made again and again are heap memory whose pages stay in. The
// word list fixes them when it is first read again (keepFreedHeapEndsSmall()).
namespace vesk::platform {

// Once the application object exists.
void prepareApplication();

// The application object of the program's start: `App` is QApplication for the program and the
// benchmarks that show screens, QCoreApplication (or QGuiApplication) for those that show none.
// Written where main() would write `App app(argc, argv);`.
template <class App>
class Program : public App
{
public:
    Program(int &argc, char **argv)
        : App(argc, argv)
    {
        prepareApplication();
    }
};

} // namespace vesk::platform
