#pragma once
// Pieces the window group's commands share: which window a call means, and the commands
// that change a window (refused to pages by the built-in permission set).

#include <optional>
#include <string>
#include <string_view>

#include "bridge/command_group.h"
#include "support/result.h"

namespace tesvine {
class AppCore;
}

namespace tesvine::commands {

inline constexpr std::string_view kWindowNotFound = "window not found";

// The optional `label`: absent, null or "" mean the calling window; any other text must
// name a window ("window not found" otherwise).
Result<std::string> resolveWindowLabel(AppCore& core, const bridge::Invocation& invocation);

// "this platform does not offer the command <command>"
std::string notOfferedMessage(std::string_view command);

struct WindowChange;
// The change command of that name; nullptr when the group has none.
const WindowChange* findWindowChange(std::string_view command);
bridge::CallAnswer runWindowChange(AppCore& core, const bridge::Invocation& invocation,
                                   const WindowChange& change);

}  // namespace tesvine::commands
