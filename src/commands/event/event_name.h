#pragma once
// Event names: letters and digits of any script and "-", "/", ":", "_"; the empty name too.
// Names go into page scripts between single quotes as they are, which is safe only because
// none of those characters can end or escape the literal. So a name exists as `EventName`
// only once it has been checked.

#include <compare>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "bridge/json_conversion.h"
#include "support/result.h"

namespace tesvine::commands::event {

// What a page is told when an argument holds a name that breaks the rule.
inline constexpr std::string_view kEventNameMessage =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// True when `name` is valid UTF-8 and every code point passes the rule.
bool isValidEventName(std::string_view name);

// "only alphanumeric, '-', '/', ':', '_' permitted for event names: <name>"
std::string emittedNameMessage(std::string_view name);

class EventName {
 public:
  // A name from a command argument; fails with kEventNameMessage.
  static Result<EventName> fromArgument(std::string_view name);
  // A name handed to one of the host's emitting operations; fails with emittedNameMessage.
  static Result<EventName> forEmission(std::string_view name);

  const std::string& text() const { return text_; }

  friend auto operator<=>(const EventName&, const EventName&) = default;
  friend bool operator==(const EventName&, const EventName&) = default;

 private:
  explicit EventName(std::string_view text) : text_(text) {}
  std::string text_;
};

}  // namespace tesvine::commands::event

namespace tesvine::bridge {

// A JSON string that passes the rule; other types fail with the usual type message.
template <>
struct JsonConversion<commands::event::EventName> {
  static Result<commands::event::EventName> convert(const nlohmann::json& value);
};

}  // namespace tesvine::bridge
