/*
 * Turns shortcut text into a set of modifiers and one key, and turns that pair back into the text
 * an item shows. Text with a plus sign is split there, and each token is trimmed and tried first
 * as a modifier, then as the main key; text without one must be a main key by itself. Lookup and
 * display compute offsets inside the contiguous runs of Key and use a table or a switch for the
 * rest. The code names are indexed by enum value, so all of this depends on the order of Key's
 * members.
 */
#include "commands/menu/accelerator.h"

#include <array>
#include <optional>

namespace tesvine::commands::menu {
namespace {

// Valid only inside one of Key's contiguous runs, and callers check the range first: KeyA with
// offset 18 is KeyS.
constexpr Key offsetKey(Key first, int offset) {
  return static_cast<Key>(static_cast<int>(first) + offset);
}

// Every Unicode White_Space character, as UTF-8, so that spaces pasted from rich text (no-break,
// ideographic) trim like ASCII ones.
constexpr std::array<std::string_view, 25> kWhiteSpace = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

// Each pass removes one whole character from the front and starts over, until no entry matches;
// the second loop does the same from the back. The result is a view into the caller's text, and
// text of white space alone comes back empty.
std::string_view trimWhiteSpace(std::string_view text) {
  bool trimmed = true;
  while (trimmed && !text.empty()) {
    trimmed = false;
    for (std::string_view space : kWhiteSpace) {
      if (text.starts_with(space)) {
        text.remove_prefix(space.size());
        trimmed = true;
        break;
      }
    }
  }
  trimmed = true;
  while (trimmed && !text.empty()) {
    trimmed = false;
    for (std::string_view space : kWhiteSpace) {
      // Comparing whole UTF-8 sequences cannot cut into another character, since each entry is
      // ASCII or starts with a lead byte.
      if (text.ends_with(space)) {
        text.remove_suffix(space.size());
        trimmed = true;
        break;
      }
    }
  }
  return text;
}

// ASCII only: a locale-aware or full Unicode upper-casing would let look-alikes such as the
// dotless i or the long s match the ASCII key names.
std::string asciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The exact length of one makes "12" and the empty string fail, so "DIGIT12" is not taken for a
// digit key.
std::optional<int> singleDigit(std::string_view text) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') return std::nullopt;
  return text[0] - '0';
}

// Expects upper-cased text. The "Cmd or Ctrl" spellings become Ctrl, while plain "CMD" becomes
// Meta, which the shown text and the native shortcut leave out.
std::optional<Modifier> modifierNamed(std::string_view upper) {
  if (upper == "ALT" || upper == "OPTION") return Modifier::Alt;
  if (upper == "CTRL" || upper == "CONTROL") return Modifier::Ctrl;
  if (upper == "CMDORCTRL" || upper == "CMDORCONTROL" || upper == "COMMANDORCTRL" ||
      upper == "COMMANDORCONTROL") {
    return Modifier::Ctrl;
  }
  if (upper == "SHIFT") return Modifier::Shift;
  if (upper == "SUPER" || upper == "CMD" || upper == "COMMAND") return Modifier::Meta;
  return std::nullopt;
}

struct NamedKey {
  std::string_view name;
  Key key;
};

// Names are in upper case because lookups compare them with upper-cased tokens. Several may lead
// to one key ("ESC" and "ESCAPE"); letters, digits and function keys are worked out in keyNamed
// instead.
constexpr NamedKey kNamedKeys[] = {
    {"`", Key::Backquote},
    {"\\", Key::Backslash},
    {"[", Key::BracketLeft},
    {"]", Key::BracketRight},
    {",", Key::Comma},
    {"=", Key::Equal},
    {"-", Key::Minus},
    {".", Key::Period},
    {"'", Key::Quote},
    {";", Key::Semicolon},
    {"/", Key::Slash},
    {"BACKQUOTE", Key::Backquote},
    {"BACKSLASH", Key::Backslash},
    {"BRACKETLEFT", Key::BracketLeft},
    {"BRACKETRIGHT", Key::BracketRight},
    {"COMMA", Key::Comma},
    {"EQUAL", Key::Equal},
    {"MINUS", Key::Minus},
    {"PERIOD", Key::Period},
    {"QUOTE", Key::Quote},
    {"SEMICOLON", Key::Semicolon},
    {"SLASH", Key::Slash},
    {"BACKSPACE", Key::Backspace},
    {"CAPSLOCK", Key::CapsLock},
    {"ENTER", Key::Enter},
    {"SPACE", Key::Space},
    {"TAB", Key::Tab},
    {"DELETE", Key::Delete},
    {"END", Key::End},
    {"HOME", Key::Home},
    {"INSERT", Key::Insert},
    {"PAGEDOWN", Key::PageDown},
    {"PAGEUP", Key::PageUp},
    {"PRINTSCREEN", Key::PrintScreen},
    {"SCROLLLOCK", Key::ScrollLock},
    {"ESCAPE", Key::Escape},
    {"ESC", Key::Escape},
    {"ARROWDOWN", Key::ArrowDown},
    {"DOWN", Key::ArrowDown},
    {"ARROWLEFT", Key::ArrowLeft},
    {"LEFT", Key::ArrowLeft},
    {"ARROWRIGHT", Key::ArrowRight},
    {"RIGHT", Key::ArrowRight},
    {"ARROWUP", Key::ArrowUp},
    {"UP", Key::ArrowUp},
    {"NUMLOCK", Key::NumLock},
    {"NUMPADADD", Key::NumpadAdd},
    {"NUMADD", Key::NumpadAdd},
    {"NUMPADPLUS", Key::NumpadAdd},
    {"NUMPLUS", Key::NumpadAdd},
    {"NUMPADDECIMAL", Key::NumpadDecimal},
    {"NUMDECIMAL", Key::NumpadDecimal},
    {"NUMPADDIVIDE", Key::NumpadDivide},
    {"NUMDIVIDE", Key::NumpadDivide},
    {"NUMPADENTER", Key::NumpadEnter},
    {"NUMENTER", Key::NumpadEnter},
    {"NUMPADEQUAL", Key::NumpadEqual},
    {"NUMEQUAL", Key::NumpadEqual},
    {"NUMPADMULTIPLY", Key::NumpadMultiply},
    {"NUMMULTIPLY", Key::NumpadMultiply},
    {"NUMPADSUBTRACT", Key::NumpadSubtract},
    {"NUMSUBTRACT", Key::NumpadSubtract},
    {"AUDIOVOLUMEDOWN", Key::AudioVolumeDown},
    {"VOLUMEDOWN", Key::AudioVolumeDown},
    {"AUDIOVOLUMEUP", Key::AudioVolumeUp},
    {"VOLUMEUP", Key::AudioVolumeUp},
    {"AUDIOVOLUMEMUTE", Key::AudioVolumeMute},
    {"VOLUMEMUTE", Key::AudioVolumeMute},
};

// Takes upper-cased text and tries the computed forms before the table, so "S" and "KEYS" both
// give KeyS, and "7" and "DIGIT7" both give Digit7.
std::optional<Key> keyNamed(std::string_view upper) {
  if (upper.size() == 1 && upper[0] >= 'A' && upper[0] <= 'Z') {
    return offsetKey(Key::KeyA, upper[0] - 'A');
  }
  if (auto digit = singleDigit(upper)) return offsetKey(Key::Digit0, *digit);
  if (upper.size() == 4 && upper.starts_with("KEY") && upper[3] >= 'A' && upper[3] <= 'Z') {
    return offsetKey(Key::KeyA, upper[3] - 'A');
  }
  if (upper.starts_with("DIGIT")) {
    if (auto digit = singleDigit(upper.substr(5))) return offsetKey(Key::Digit0, *digit);
  }
  // "NUMPAD" is tested before "NUM" because it begins with it. "NUMPAD7" and "NUM7" both give
  // Numpad7; without a single digit after the prefix, as in "NUMPADADD" or "NUMLOCK", the search
  // goes on to the table.
  if (upper.starts_with("NUMPAD")) {
    if (auto digit = singleDigit(upper.substr(6))) return offsetKey(Key::Numpad0, *digit);
  } else if (upper.starts_with("NUM")) {
    if (auto digit = singleDigit(upper.substr(3))) return offsetKey(Key::Numpad0, *digit);
  }
  // F1 to F24, without leading zeros.
  if (upper.size() >= 2 && upper.size() <= 3 && upper[0] == 'F' && upper[1] >= '1' &&
      upper[1] <= '9') {
    int number = upper[1] - '0';
    if (upper.size() == 3) {
      if (upper[2] < '0' || upper[2] > '9') return std::nullopt;
      number = number * 10 + (upper[2] - '0');
    }
    // "F12" gives 1 * 10 + 2 = 12, and offset 11 from F1 is F12. "F25" gives 25 and is refused.
    if (number <= 24) return offsetKey(Key::F1, number - 1);
    return std::nullopt;
  }
  for (const NamedKey& entry : kNamedKeys) {
    if (entry.name == upper) return entry.key;
  }
  return std::nullopt;
}

// The error quotes the token as the page wrote it, not its upper-cased form.
Result<Key> mainKey(std::string_view token) {
  if (auto key = keyNamed(asciiUpper(token))) return *key;
  return Error{"\"" + std::string(token) +
               "\" is not recognised as a valid key for an accelerator"};
}

// Serves both ways of breaking the order: a token after the main key, and modifiers with no main
// key.
Error invalidFormat(std::string_view text) {
  return Error{"Invalid accelerator format: \"" + std::string(text) +
               "\", an accelerator should have the modifiers first and only one main key, for "
               "example: \"Shift + Alt + K\""};
}

// Indexed by the numeric value of Key, so the entries must follow the order of its members.
constexpr std::string_view kCodeNames[] = {
    "Backquote",
    "Backslash",
    "BracketLeft",
    "BracketRight",
    "Comma",
    "Equal",
    "Minus",
    "Period",
    "Quote",
    "Semicolon",
    "Slash",
    "Digit0",
    "Digit1",
    "Digit2",
    "Digit3",
    "Digit4",
    "Digit5",
    "Digit6",
    "Digit7",
    "Digit8",
    "Digit9",
    "KeyA",
    "KeyB",
    "KeyC",
    "KeyD",
    "KeyE",
    "KeyF",
    "KeyG",
    "KeyH",
    "KeyI",
    "KeyJ",
    "KeyK",
    "KeyL",
    "KeyM",
    "KeyN",
    "KeyO",
    "KeyP",
    "KeyQ",
    "KeyR",
    "KeyS",
    "KeyT",
    "KeyU",
    "KeyV",
    "KeyW",
    "KeyX",
    "KeyY",
    "KeyZ",
    "Backspace",
    "CapsLock",
    "Enter",
    "Space",
    "Tab",
    "Delete",
    "End",
    "Home",
    "Insert",
    "PageDown",
    "PageUp",
    "PrintScreen",
    "ScrollLock",
    "Escape",
    "ArrowDown",
    "ArrowLeft",
    "ArrowRight",
    "ArrowUp",
    "NumLock",
    "Numpad0",
    "Numpad1",
    "Numpad2",
    "Numpad3",
    "Numpad4",
    "Numpad5",
    "Numpad6",
    "Numpad7",
    "Numpad8",
    "Numpad9",
    "NumpadAdd",
    "NumpadDecimal",
    "NumpadDivide",
    "NumpadEnter",
    "NumpadEqual",
    "NumpadMultiply",
    "NumpadSubtract",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "F13",
    "F14",
    "F15",
    "F16",
    "F17",
    "F18",
    "F19",
    "F20",
    "F21",
    "F22",
    "F23",
    "F24",
    "AudioVolumeDown",
    "AudioVolumeUp",
    "AudioVolumeMute",
};
// Catches a key added to only one of the two lists, as long as AudioVolumeMute stays the last
// member. It does not notice entries in a different order.
static_assert(std::size(kCodeNames) == static_cast<std::size_t>(Key::AudioVolumeMute) + 1);

std::string shownKey(Key key) {
  if (key >= Key::Digit0 && key <= Key::Digit9) {
    return std::string(
        1, static_cast<char>('0' + (static_cast<int>(key) - static_cast<int>(Key::Digit0))));
  }
  if (key >= Key::KeyA && key <= Key::KeyZ) {
    return std::string(
        1, static_cast<char>('A' + (static_cast<int>(key) - static_cast<int>(Key::KeyA))));
  }
  switch (key) {
    case Key::Backquote:
      return "`";
    case Key::Backslash:
      return "\\";
    case Key::BracketLeft:
      return "[";
    case Key::BracketRight:
      return "]";
    case Key::Comma:
      return ",";
    case Key::Equal:
      return "=";
    case Key::Minus:
      return "-";
    case Key::Period:
      return ".";
    case Key::Quote:
      return "'";
    case Key::Semicolon:
      return ";";
    case Key::Slash:
      return "/";
    case Key::Space:
      return "Space";
    case Key::Tab:
      return "Tab";
    case Key::Delete:
      return "Del";
    case Key::Insert:
      return "Ins";
    case Key::PageDown:
      return "PgDn";
    case Key::PageUp:
      return "PgUp";
    case Key::ArrowDown:
      return "Down";
    case Key::ArrowLeft:
      return "Left";
    case Key::ArrowRight:
      return "Right";
    case Key::ArrowUp:
      return "Up";
    case Key::Escape:
      return "Esc";
    // Keys with no short form show their code name, so Numpad7 stays distinct from Digit7, which
    // shows as "7".
    default:
      return std::string(keyCodeName(key));
  }
}

}  // namespace

// " Ctrl + s " gives Ctrl with KeyS, as tokens are trimmed and compared in upper case. The first
// failure ends the parsing and is returned.
Result<Accelerator> parseAccelerator(std::string_view text) {
  if (text.find('+') == std::string_view::npos) {
    // A lone key is taken as written: no trimming, so " S" is refused rather than guessed.
    Result<Key> key = mainKey(text);
    if (!key) return Error{key.error()};
    return Accelerator{Modifier::None, *key};
  }

  Accelerator accelerator;
  // The key defaults to KeyA, so this flag is what tells a parsed A from no key at all.
  bool haveKey = false;
  std::string_view rest = text;
  while (true) {
    std::size_t plus = rest.find('+');
    std::string_view token = trimWhiteSpace(rest.substr(0, plus));
    if (token.empty()) {
      return Error{"Found empty token while parsing accelerator: " + std::string(text)};
    }
    // Comes after the empty check, so "S+" reports an empty token while "S+Ctrl" and "S+K" report
    // the format.
    if (haveKey) return invalidFormat(text);
    std::string upper = asciiUpper(token);
    if (auto modifier = modifierNamed(upper)) {
      // Flags are merged with OR, so a repeated modifier changes nothing.
      accelerator.modifiers = accelerator.modifiers | *modifier;
    } else {
      Result<Key> key = mainKey(token);
      if (!key) return Error{key.error()};
      accelerator.key = *key;
      haveKey = true;
    }
    if (plus == std::string_view::npos) break;
    // After a final plus sign the rest is empty, and the next round reports it: "Ctrl+" fails as
    // an empty token.
    rest.remove_prefix(plus + 1);
  }
  // "Ctrl+Shift" ends here, having modifiers only. A lone "Ctrl" does not get this far: it fails
  // above as an unknown key.
  if (!haveKey) return invalidFormat(text);
  return accelerator;
}

// The key must be a declared member of Key, since its value is the index. The view refers to
// static text and stays valid.
std::string_view keyCodeName(Key key) {
  return kCodeNames[static_cast<std::size_t>(key)];
}

// The order is fixed whatever the page wrote: "Alt+Ctrl+S" shows as "Ctrl+Alt+S".
std::string shownText(const Accelerator& accelerator) {
  std::string shown;
  if (hasModifier(accelerator.modifiers, Modifier::Ctrl)) shown += "Ctrl+";
  if (hasModifier(accelerator.modifiers, Modifier::Shift)) shown += "Shift+";
  if (hasModifier(accelerator.modifiers, Modifier::Alt)) shown += "Alt+";
  shown += shownKey(accelerator.key);
  return shown;
}

std::string labelWithAccelerator(std::string_view text, const Accelerator& accelerator) {
  std::string label(text);
  label += '\t';
  label += shownText(accelerator);
  return label;
}

}  // namespace tesvine::commands::menu
