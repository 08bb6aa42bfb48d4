#pragma once
// The engine's environment variables that let another process reach into it: a remote
// inspector listening on a port, a library of someone else's loaded into the web processes,
// their sandbox taken down or opened to debuggers. The engine's other variables (logging,
// rendering and media choices, the accessibility bus, the JavaScript engine's options) stay:
// they open nothing to another process, and some are what a user's machine needs.

#include <string>
#include <vector>

namespace tesvine::platform::gtk {

// Removes every one of them from the process's environment, so neither the engine in this
// process nor the helper processes it starts (which inherit the environment) read them.
// Returns the names removed. Must run before any other thread exists that may read the
// environment: before GTK and the engine start.
std::vector<std::string> removeDrivingVariables();

}  // namespace tesvine::platform::gtk
