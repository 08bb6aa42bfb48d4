#include "commands/event/event_name.h"

#include <cstddef>
#include <optional>

#include "support/unicode_alphanumeric.h"

namespace tesvine::commands::event {
namespace {

// Decodes the code point at `at` and moves past it; nothing for malformed, overlong,
// surrogate or out-of-range sequences, which a name must never hold.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  char32_t value = lead & (0x7Fu >> length);
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  at += length;
  return value;
}

bool isNameCharacter(char32_t c) {
  return c == '-' || c == '/' || c == ':' || c == '_' || isUnicodeAlphanumeric(c);
}

}  // namespace

bool isValidEventName(std::string_view name) {
  for (std::size_t at = 0; at < name.size();) {
    const auto c = nextCodePoint(name, at);
    if (!c || !isNameCharacter(*c)) return false;
  }
  return true;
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
