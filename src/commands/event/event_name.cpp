#include "commands/event/event_name.h"

#include <algorithm>

#include "support/unicode_alphanumeric.h"
#include "support/utf8.h"

namespace tesvine::commands::event {
namespace {

bool isNameCharacter(char32_t c) {
  return c == '-' || c == '/' || c == ':' || c == '_' || isUnicodeAlphanumeric(c);
}

// Most names are ASCII, whose characters need neither decoding nor the Unicode tables.
bool isAsciiNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '/' || c == ':' || c == '_';
}

}  // namespace

bool isValidEventName(std::string_view name) {
  if (std::ranges::all_of(name, isAsciiNameCharacter)) return true;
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
