#pragma once

// SIGTERM and SIGINT (a desktop session ending, Ctrl+C in a terminal) end the event loop the
// way "Quit VESK" does, so the program still finishes its last writes before it exits.
namespace vesk::platform {

// Call once, after the application object exists.
void quitOnTerminationSignals();

} // namespace vesk::platform
