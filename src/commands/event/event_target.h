#pragma once
// Where an event is aimed, or which emissions a listener wants: everything, the application,
// or things with a given label. The JSON form is {"kind": "<Kind>"} plus "label" for the
// labelled kinds.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "bridge/json_conversion.h"
#include "host/event_target.h"
#include "support/result.h"

namespace tesvine::commands::event {

using ::tesvine::EventTarget;
using ::tesvine::TargetKind;

// "Any", "AnyLabel", "App", "Window", "Webview", "WebviewWindow".
std::string_view targetKindName(TargetKind kind);
// All kinds but Any and App carry a label.
bool kindHasLabel(TargetKind kind);

nlohmann::json eventTargetToJson(const EventTarget& target);

// Members other than "kind" and "label" are ignored, and so is "label" for Any and App.
// Fails with a converter message: a non-object value, "kind" missing, not a string or not
// a kind, "label" missing or not a string.
Result<EventTarget> eventTargetFromJson(const nlohmann::json& value);

}  // namespace tesvine::commands::event

namespace tesvine::bridge {

template <>
struct JsonConversion<commands::event::EventTarget> {
  static Result<commands::event::EventTarget> convert(const nlohmann::json& value) {
    return commands::event::eventTargetFromJson(value);
  }
};

}  // namespace tesvine::bridge
