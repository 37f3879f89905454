#pragma once

#include <QtGlobal>

// The one instance of a service that the application object builds at start-up and installs
// (tests install their own). Reaching for it before anything was installed is a programming
// error: the process stops with a message that names the service; nothing builds a stand-in
// of its own.
namespace vesk {

template<typename T>
class SharedSlot
{
public:
    static T &get(const char *name)
    {
        if (!s_installed)
            qFatal("%s::shared() was used before one was installed: VESKApp installs the program's, "
                   "tests install their own",
                   name);
        return *s_installed;
    }
    static T *installed() { return s_installed; }
    static void install(T *instance) { s_installed = instance; }
    // Takes `instance` out again, unless something else was installed since.
    static void uninstall(T *instance)
    {
        if (s_installed == instance)
            s_installed = nullptr;
    }

private:
    static inline T *s_installed = nullptr;
};

} // namespace vesk
