#pragma once

// What kind of desktop session we run in; each platform layer picks its strategy from this.
namespace vesk::platform {

bool isX11();
bool isWayland();
bool hasSessionBus();

} // namespace vesk::platform
