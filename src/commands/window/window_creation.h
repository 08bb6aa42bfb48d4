#pragma once
// The window-creation commands of the window and web-view groups. Windows are assembled by
// the layer above the command groups (the same steps as the configured windows); start-up
// hands its assembly down through the application state.

#include <functional>
#include <string_view>

#include "bridge/command_group.h"
#include "context/window_settings.h"
#include "support/result.h"

namespace tesvine {
class AppCore;
}

namespace tesvine::commands {

// Makes a window and its web view from a record and registers both. Main thread only.
using WindowAssembly = std::function<Status(AppCore&, const WindowSettings&)>;

void setWindowAssembly(AppCore& core, WindowAssembly assembly);

// Reads the window record in the call's `options` and has the window assembled on the main
// thread. Answers null, the argument error of a bad record, or the assembly's failure (a
// label already in use, say). Blocks on the event loop: run it on a worker.
bridge::CallAnswer createWindowFromOptions(AppCore& core, const bridge::Invocation& invocation);

}  // namespace tesvine::commands
