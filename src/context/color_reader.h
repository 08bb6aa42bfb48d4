#pragma once
// Colours in a window record: a hexadecimal string, [r, g, b], [r, g, b, a] or
// {"red", "green", "blue", "alpha"?}; null means no colour.

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "platform/geometry.h"
#include "support/result.h"

namespace tesvine {

// "#rgb", "#rrggbb" or "#rrggbbaa", the "#" optional and white space around it ignored.
Result<platform::Rgba> parseHexColor(std::string_view text);

Result<platform::Rgba> readColor(const nlohmann::json& value);
Result<std::optional<platform::Rgba>> readOptionalColor(const nlohmann::json& value);

}  // namespace tesvine
