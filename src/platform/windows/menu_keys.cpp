/*
 * Translates W3C key code names into Windows virtual keys. Letters, digits, numpad digits and
 * function keys are computed from the name itself; other names go through a table, and an unknown
 * one gives nullopt. Matching is exact and case-sensitive.
 */
#include "platform/windows/menu_keys.h"

#include <charconv>
#include <utility>

namespace tesvine::platform::windows {
namespace {

// Enter and NumpadEnter share VK_RETURN, so a virtual key cannot be turned back into one name.
constexpr std::pair<std::string_view, WORD> kNamedKeys[] = {
    {"Enter", VK_RETURN},
    {"Escape", VK_ESCAPE},
    {"Space", VK_SPACE},
    {"Tab", VK_TAB},
    {"Backspace", VK_BACK},
    {"Delete", VK_DELETE},
    {"Insert", VK_INSERT},
    {"Home", VK_HOME},
    {"End", VK_END},
    {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},
    {"ArrowUp", VK_UP},
    {"ArrowDown", VK_DOWN},
    {"ArrowLeft", VK_LEFT},
    {"ArrowRight", VK_RIGHT},
    {"Minus", VK_OEM_MINUS},
    {"Equal", VK_OEM_PLUS},
    {"Comma", VK_OEM_COMMA},
    {"Period", VK_OEM_PERIOD},
    {"Slash", VK_OEM_2},
    {"Semicolon", VK_OEM_1},
    {"Quote", VK_OEM_7},
    {"BracketLeft", VK_OEM_4},
    {"BracketRight", VK_OEM_6},
    {"Backslash", VK_OEM_5},
    {"Backquote", VK_OEM_3},
    {"NumpadAdd", VK_ADD},
    {"NumpadSubtract", VK_SUBTRACT},
    {"NumpadMultiply", VK_MULTIPLY},
    {"NumpadDivide", VK_DIVIDE},
    {"NumpadDecimal", VK_DECIMAL},
    {"NumpadEnter", VK_RETURN},
    {"PrintScreen", VK_SNAPSHOT},
    {"ScrollLock", VK_SCROLL},
    {"Pause", VK_PAUSE},
    {"CapsLock", VK_CAPITAL},
    {"NumLock", VK_NUMLOCK},
    {"ContextMenu", VK_APPS},
    {"IntlBackslash", VK_OEM_102},
};

// The whole rest of the name must be a number: "F5" after "F" gives 5, while "F" alone,
// "NumpadAdd" after "Numpad" and an overflowing number give nullopt. A minus sign is parsed too,
// so callers check the lower bound as well.
std::optional<int> numberAfter(std::string_view code, std::string_view prefix) {
  if (code.size() <= prefix.size() || code.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view digits = code.substr(prefix.size());
  int value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<WORD> virtualKeyForCode(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    // Virtual keys of letters and digits equal their ASCII codes, so "KeyS" gives 'S', 0x53.
    return static_cast<WORD>(code[3]);
  }
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
    return static_cast<WORD>(code[5]);
  }
  // Names such as "NumpadAdd" yield no number here and fall through to the table.
  if (auto number = numberAfter(code, "Numpad"); number && *number >= 0 && *number <= 9) {
    return static_cast<WORD>(VK_NUMPAD0 + *number);
  }
  if (auto number = numberAfter(code, "F"); number && *number >= 1 && *number <= 24) {
    // The function keys are consecutive: "F5" gives VK_F1 + 4, which is VK_F5.
    return static_cast<WORD>(VK_F1 + *number - 1);
  }
  for (const auto& [name, key] : kNamedKeys) {
    if (name == code) return key;
  }
  return std::nullopt;
}

}  // namespace tesvine::platform::windows
