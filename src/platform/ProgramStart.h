#pragma once

#include <QCoreApplication>

// How the program's process starts, for main() and every benchmark alike, so that what a
// benchmark measures is what the program does: the application object with the program's
// names, version and icon, the bound on every picture it decodes and how the allocator holds
// freed room (keepFreedHeapEndsSmall()): the buffers of a big piece of work made again and again
// come from the heaps, and what such work leaves at a heap's end goes back to the system.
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
