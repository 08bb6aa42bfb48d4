#pragma once
// The shell's module for the engine's web processes, which carries the bridge's calls
// straight to the shell (see direct_call_wire.h).

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace tesvine::platform::gtk {

// The folder holding the module: web-process/ beside the executable (a build tree), else
// lib/tesvine/web-process/ of the prefix the executable is installed under. None when neither
// holds it; calls then take the bridge world's events.
std::optional<std::string> webProcessModuleFolder();

// Has the context's web processes load the module, which gives the top document's page world
// the function `functionName` and signs its calls with `invokeKey`. Returns false, changing
// nothing, when there is no module. Takes effect for web processes started after the call.
bool enableDirectCalls(WebKitWebContext* context, const std::string& functionName,
                       const std::string& invokeKey);

}  // namespace tesvine::platform::gtk
