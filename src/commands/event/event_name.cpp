#include "commands/event/event_name.h"

#include <algorithm>

#include "support/unicode_alphanumeric.h"
#include "support/utf8.h"

namespace tesvine::commands::event {
namespace {

bool isNameCharacter(char32_t c) {
  return c == '-' || c == '/' || c == ':' || c == '_' || isUnicodeAlphanumeric(c);
}

}  // namespace

bool isValidEventName(std::string_view name) {
  // Names go into scripts verbatim, so an ill-formed sequence fails the name outright
  // rather than being repaired into something the page did not send.
  const DecodedUtf8 decoded = decodeUtf8(name, IllFormedUtf8::Stop);
  return decoded.wellFormed && std::ranges::all_of(decoded.codePoints, isNameCharacter);
}

std::string emittedNameMessage(std::string_view name) {
  return "only alphanumeric, '-', '/', ':', '_' permitted for event names: " + std::string(name);
}

Result<EventName> EventName::fromArgument(std::string_view name) {
  if (!isValidEventName(name)) return Error{std::string(kEventNameMessage)};
  return EventName(name);
}

Result<EventName> EventName::forEmission(std::string_view name) {
  if (!isValidEventName(name)) return Error{emittedNameMessage(name)};
  return EventName(name);
}

}  // namespace tesvine::commands::event

namespace tesvine::bridge {

Result<commands::event::EventName> JsonConversion<commands::event::EventName>::convert(
    const nlohmann::json& value) {
  auto text = convertJson<std::string>(value);
  if (!text) return Error{text.error()};
  return commands::event::EventName::fromArgument(*text);
}

}  // namespace tesvine::bridge
