/*
 * Converts event targets to and from JSON through one table that pairs each kind with its name, so
 * a kind that is written out reads back as the same kind.
 */
#include "commands/event/event_target.h"

#include <array>

#include "context/json_value_reader.h"

namespace tesvine::commands::event {
namespace {

struct KindName {
  TargetKind kind;
  std::string_view name;
};

// Names are compared exactly, so "window" is not a kind. The list in the unknownVariant call below
// repeats them and has to change along with this table.
constexpr std::array<KindName, 6> kKindNames{{
    {TargetKind::Any, "Any"},
    {TargetKind::AnyLabel, "AnyLabel"},
    {TargetKind::App, "App"},
    {TargetKind::Window, "Window"},
    {TargetKind::Webview, "Webview"},
    {TargetKind::WebviewWindow, "WebviewWindow"},
}};

}  // namespace

std::string_view targetKindName(TargetKind kind) {
  for (const auto& known : kKindNames) {
    if (known.kind == kind) return known.name;
  }
  return "Any";
}

bool kindHasLabel(TargetKind kind) {
  return kind != TargetKind::Any && kind != TargetKind::App;
}

nlohmann::json eventTargetToJson(const EventTarget& target) {
  nlohmann::json json = {{"kind", targetKindName(target.kind)}};
  if (kindHasLabel(target.kind)) json["label"] = target.label;
  return json;
}

// Checks go from the outside in and the first failure is the one returned: {"kind": "Window"} gets
// through the kind lookup and then fails for the missing label.
Result<EventTarget> eventTargetFromJson(const nlohmann::json& value) {
  if (!value.is_object()) return Error{bridge::invalidTypeMessage(value, "an event target")};

  const auto kindMember = value.find("kind");
  if (kindMember == value.end()) return json_reading::missingField("kind");
  if (!kindMember->is_string()) {
    return Error{bridge::invalidTypeMessage(*kindMember, "an event target kind")};
  }
  const auto& kindText = kindMember->get_ref<const std::string&>();
  const KindName* kind = nullptr;
  for (const auto& known : kKindNames) {
    if (known.name == kindText) kind = &known;
  }
  if (!kind) {
    return json_reading::unknownVariant(
        kindText, {"Any", "AnyLabel", "App", "Window", "Webview", "WebviewWindow"});
  }

  // The label starts empty and stays so for Any and App, even if the JSON has one.
  EventTarget target{kind->kind, {}};
  if (!kindHasLabel(target.kind)) return target;
  const auto labelMember = value.find("label");
  if (labelMember == value.end()) return json_reading::missingField("label");
  if (!labelMember->is_string()) return Error{bridge::invalidTypeMessage(*labelMember, "a string")};
  target.label = labelMember->get<std::string>();
  return target;
}

}  // namespace tesvine::commands::event
