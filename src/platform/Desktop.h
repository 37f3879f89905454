#pragma once

// What kind of desktop session we run in; each platform layer picks its strategy from this.
namespace vesk::platform {

bool isX11();
bool isWayland();
bool hasSessionBus();
// Whether translucent windows show as such (an X11 compositing manager runs; always true
// elsewhere).
bool hasCompositor();

} // namespace vesk::platform
