#pragma once
// The shell's module for the engine's web processes, which carries the bridge's calls
// straight to the shell (see direct_call_wire.h).

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace tesvine::platform::gtk {

// The folder that holds the module, looked for once as enableDirectCalls describes; nothing
// when neither place holds it.
const std::optional<std::string>& webProcessModuleFolder();

// Has the context's web processes load the module, which gives the top document's page world
// the function `functionName` and signs its calls with `invokeKey`. The module is looked for
// once, in web-process/ beside the executable (a build tree), else in lib/tesvine/web-process/
// of the prefix the executable is installed under. Returns false, changing nothing, when
// neither holds it; calls then take the bridge world's events. Takes effect for web processes
// started after the call.
bool enableDirectCalls(WebKitWebContext* context, const std::string& functionName,
                       const std::string& invokeKey);

}  // namespace tesvine::platform::gtk
