#pragma once

#include <QString>

#include <optional>

// What kind of desktop session we run in; each platform layer picks its strategy from this.
namespace vesk::platform {

bool isX11();
bool isWayland();
bool hasSessionBus();
// Whether translucent windows show as such (an X11 compositing manager runs; always true
// elsewhere).
bool hasCompositor();

// Whether the windowing platform Qt is about to load has a display to open windows on; asked
// before the application object exists, since Qt ends the process (SIGABRT) when it has none.
// `platformArgument` and `displayArgument` are the -platform and -display values given on the
// command line (none and "" when not given), `pluginPathArgument` the -platformpluginpath one;
// without the first, QT_QPA_PLATFORM names the platform, else the session's type. A platform
// named there or on the command line must be one whose plugin Qt finds ("", ";" or a misspelt
// name is none). An X11 platform needs an X server that takes a connection, a Wayland one a
// compositor's socket; those that draw to no server (offscreen, minimal, vnc, …) always have
// their display. Of several platforms to try ("wayland;xcb"), one is enough. When there is none,
// `problem` says what is missing.
bool hasDisplay(const std::optional<QString> &platformArgument, const QString &displayArgument,
                const QString &pluginPathArgument, QString *problem);

} // namespace vesk::platform
