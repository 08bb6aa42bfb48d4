#pragma once
// The JSON forms of the window commands' answers. Members come in a fixed order, so these
// are ordered objects.

#include <nlohmann/json.hpp>
#include <optional>

#include "bridge/command_group.h"
#include "platform/geometry.h"

namespace tesvine::commands {

using OrderedJson = nlohmann::ordered_json;

// An ok answer with the value's members in the order they were written.
bridge::CallAnswer answerJson(const OrderedJson& value);

OrderedJson pixelPositionJson(platform::PhysicalPosition position);
OrderedJson pixelSizeJson(platform::PhysicalSize size);
OrderedJson cursorPointJson(platform::CursorPoint point);
// {"name", "size", "position", "workArea": {"position", "size"}, "scaleFactor"}
OrderedJson screenInfoJson(const platform::MonitorInfo& monitor);
OrderedJson optionalScreenInfoJson(const std::optional<platform::MonitorInfo>& monitor);
OrderedJson themeJson(platform::Theme theme);

}  // namespace tesvine::commands
