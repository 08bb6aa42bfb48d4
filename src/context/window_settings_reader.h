#pragma once
// Reading a window record from JSON, as the window-creation commands receive it.

#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "context/window_settings.h"
#include "support/result.h"

namespace tesvine {

// Every member name a window record accepts (keys and their aliases), in the order the
// unknown-field error lists them.
std::span<const std::string_view> acceptedWindowSettingsNames();

// Builds a record from a JSON object; keys left out take their defaults. Has no effect
// beyond its result.
Result<WindowSettings> readWindowSettings(const nlohmann::json& value);

}  // namespace tesvine
