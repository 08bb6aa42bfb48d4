#pragma once
// Keyboard shortcuts of menu items, as the page writes them ("CmdOrCtrl+Shift+S") and as an
// item shows them ("Ctrl+Shift+S"). The parsed form is plain data so that each native menu
// backend maps it to its own key codes.

#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.h"

namespace tesvine::commands::menu {

enum class Modifier : std::uint8_t {
  None = 0,
  Alt = 1 << 0,
  Ctrl = 1 << 1,
  Shift = 1 << 2,
  // The logo key. Accepted so that shortcuts written for other systems parse, but it is
  // neither shown nor part of the native shortcut here.
  Meta = 1 << 3,
};

constexpr Modifier operator|(Modifier a, Modifier b) {
  return static_cast<Modifier>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr Modifier operator&(Modifier a, Modifier b) {
  return static_cast<Modifier>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr bool hasModifier(Modifier set, Modifier flag) {
  return (set & flag) != Modifier::None;
}

// Physical keys, named after their W3C KeyboardEvent code values. The runs Digit0..Digit9,
// KeyA..KeyZ, Numpad0..Numpad9 and F1..F24 are contiguous so that backends can map them by
// offset.
enum class Key : std::uint8_t {
  Backquote,
  Backslash,
  BracketLeft,
  BracketRight,
  Comma,
  Equal,
  Minus,
  Period,
  Quote,
  Semicolon,
  Slash,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  KeyA,
  KeyB,
  KeyC,
  KeyD,
  KeyE,
  KeyF,
  KeyG,
  KeyH,
  KeyI,
  KeyJ,
  KeyK,
  KeyL,
  KeyM,
  KeyN,
  KeyO,
  KeyP,
  KeyQ,
  KeyR,
  KeyS,
  KeyT,
  KeyU,
  KeyV,
  KeyW,
  KeyX,
  KeyY,
  KeyZ,
  Backspace,
  CapsLock,
  Enter,
  Space,
  Tab,
  Delete,
  End,
  Home,
  Insert,
  PageDown,
  PageUp,
  PrintScreen,
  ScrollLock,
  Escape,
  ArrowDown,
  ArrowLeft,
  ArrowRight,
  ArrowUp,
  NumLock,
  Numpad0,
  Numpad1,
  Numpad2,
  Numpad3,
  Numpad4,
  Numpad5,
  Numpad6,
  Numpad7,
  Numpad8,
  Numpad9,
  NumpadAdd,
  NumpadDecimal,
  NumpadDivide,
  NumpadEnter,
  NumpadEqual,
  NumpadMultiply,
  NumpadSubtract,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  F13,
  F14,
  F15,
  F16,
  F17,
  F18,
  F19,
  F20,
  F21,
  F22,
  F23,
  F24,
  AudioVolumeDown,
  AudioVolumeUp,
  AudioVolumeMute,
};

struct Accelerator {
  Modifier modifiers = Modifier::None;
  Key key = Key::KeyA;

  bool operator==(const Accelerator&) const = default;
};

// Reads "Modifier+...+Key", modifiers first, names compared case-insensitively. The error
// texts reach the page as they are.
Result<Accelerator> parseAccelerator(std::string_view text);

// The W3C code value of the key ("KeyS", "Numpad0", "F5").
std::string_view keyCodeName(Key key);

// The shortcut as a menu item shows it: "Ctrl+", "Shift+", "Alt+" as present, then the key
// ("Ctrl+Shift+S", "Del", "PgDn", "F5", "Numpad0"). Meta is left out.
std::string shownText(const Accelerator& accelerator);

// The item's label with its shortcut after a tab, the form native menus align in a column.
std::string labelWithAccelerator(std::string_view text, const Accelerator& accelerator);

// The modifiers of the native shortcut: Ctrl, Shift and Alt; Meta never takes part.
constexpr Modifier nativeModifiers(const Accelerator& accelerator) {
  return accelerator.modifiers & (Modifier::Ctrl | Modifier::Shift | Modifier::Alt);
}

}  // namespace tesvine::commands::menu
