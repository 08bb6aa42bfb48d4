#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

namespace tesvine::platform::windows {

// The virtual key of a W3C KeyboardEvent code value ("KeyS", "F5", "ArrowUp"); none for a
// code that no key of a Windows keyboard produces.
std::optional<WORD> virtualKeyForCode(std::string_view code);

}  // namespace tesvine::platform::windows
