/*
 * Checks how accelerator text such as `Ctrl+Shift+S` becomes a set of modifiers and one key, and
 * how that pair is turned back into text for a menu. The tests go from parseAccelerator to the
 * functions that use its result: shownText for the visible form, keyCodeName for the key's code,
 * and nativeModifiers and labelWithAccelerator for what a menu receives. One list of key names
 * serves both the parsing test and the test that code names parse back. The error texts are built
 * by small helpers, so their wording stands in one place.
 */
#include "commands/menu/accelerator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesvine::commands::menu {
namespace {

// Changes ASCII letters alone and leaves digits and punctuation as they are, so it does not depend
// on the locale.
std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Relies on the enum listing each run without gaps: Digit0 to Digit9, Numpad0 to Numpad9, KeyA to
// KeyZ and F1 to F24. Putting another key inside a run would make the names built from it point at
// the wrong keys.
Key keyAt(Key first, int offset) {
  return static_cast<Key>(static_cast<int>(first) + offset);
}

// Quotes the complete accelerator text as it was given, unlike unknownKey, which quotes a single
// token.
std::string invalidFormat(const std::string& text) {
  return "Invalid accelerator format: \"" + text +
         "\", an accelerator should have the modifiers first and only one main key, for "
         "example: \"Shift + Alt + K\"";
}

std::string unknownKey(const std::string& token) {
  return "\"" + token + "\" is not recognised as a valid key for an accelerator";
}

struct KeyName {
  std::string name;
  Key key;
};

// Every key name the parser accepts, in the case the table lists it.
std::vector<KeyName> allKeyNames() {
  // Several names may lead to one key, as `ESC` and `ESCAPE` do. There is no entry for a plus
  // sign, because that character separates the tokens.
  std::vector<KeyName> names = {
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
  // A digit has four names for two different keys: for i = 7, `7` and `DIGIT7` give Digit7, while
  // `NUMPAD7` and `NUM7` give Numpad7.
  for (int i = 0; i < 10; ++i) {
    const std::string digit(1, static_cast<char>('0' + i));
    names.push_back({digit, keyAt(Key::Digit0, i)});
    names.push_back({"DIGIT" + digit, keyAt(Key::Digit0, i)});
    names.push_back({"NUMPAD" + digit, keyAt(Key::Numpad0, i)});
    names.push_back({"NUM" + digit, keyAt(Key::Numpad0, i)});
  }
  for (int i = 0; i < 26; ++i) {
    const std::string letter(1, static_cast<char>('A' + i));
    names.push_back({letter, keyAt(Key::KeyA, i)});
    names.push_back({"KEY" + letter, keyAt(Key::KeyA, i)});
  }
  // Function keys count from 1 but offsets from 0, so F1 has offset 0 and F24 has offset 23.
  for (int i = 1; i <= 24; ++i) names.push_back({"F" + std::to_string(i), keyAt(Key::F1, i - 1)});
  return names;
}

TEST(Accelerator, EveryKeyNameAloneWithModifiersAndInAnyCase) {
  for (const KeyName& entry : allKeyNames()) {
    SCOPED_TRACE(entry.name);
    // For names without letters, such as `[`, both spellings are the same and the check simply
    // runs twice.
    for (const std::string& spelling : {entry.name, lower(entry.name)}) {
      Result<Accelerator> alone = parseAccelerator(spelling);
      ASSERT_TRUE(alone.ok()) << alone.error();
      EXPECT_EQ(*alone, (Accelerator{Modifier::None, entry.key}));

      // A lone key and a key after modifiers are both tried, since a lone token follows its own
      // rules: it is not trimmed, for example.
      Result<Accelerator> combined = parseAccelerator("Ctrl+Alt+" + spelling);
      ASSERT_TRUE(combined.ok()) << combined.error();
      EXPECT_EQ(*combined, (Accelerator{Modifier::Ctrl | Modifier::Alt, entry.key}));
    }
  }
}

TEST(Accelerator, ModifierAliasesAndWhiteSpace) {
  struct Case {
    const char* text;
    Modifier modifiers;
    Key key;
    const char* shown;
  };
  // The shown order is fixed as Ctrl, Shift, Alt, whatever order was typed:
  // `Alt+Shift+Ctrl+Delete` shows as `Ctrl+Shift+Alt+Del`. Repeated modifiers merge, so
  // `Ctrl+Control+CmdOrCtrl+K` is just Ctrl and K. The CmdOrCtrl family means Ctrl, whereas Cmd,
  // Command and Super mean Meta. In the last entry the literal is split before `Ctrl` because C is
  // a hexadecimal digit and would otherwise be read as part of the `\xA0` escape.
  const Case cases[] = {
      {"ctrl+shift+s", Modifier::Ctrl | Modifier::Shift, Key::KeyS, "Ctrl+Shift+S"},
      {" Ctrl + Shift + S ", Modifier::Ctrl | Modifier::Shift, Key::KeyS, "Ctrl+Shift+S"},
      {"CmdOrCtrl+Shift+S", Modifier::Ctrl | Modifier::Shift, Key::KeyS, "Ctrl+Shift+S"},
      {"Shift+CmdOrControl+S", Modifier::Ctrl | Modifier::Shift, Key::KeyS, "Ctrl+Shift+S"},
      {"CommandOrCtrl+S", Modifier::Ctrl, Key::KeyS, "Ctrl+S"},
      {"commandorcontrol+S", Modifier::Ctrl, Key::KeyS, "Ctrl+S"},
      {"Control+S", Modifier::Ctrl, Key::KeyS, "Ctrl+S"},
      {"Alt+F4", Modifier::Alt, Key::F4, "Alt+F4"},
      {"Option+F4", Modifier::Alt, Key::F4, "Alt+F4"},
      {"Alt+Shift+Ctrl+Delete", Modifier::Ctrl | Modifier::Shift | Modifier::Alt, Key::Delete,
       "Ctrl+Shift+Alt+Del"},
      {"Ctrl+Control+CmdOrCtrl+K", Modifier::Ctrl, Key::KeyK, "Ctrl+K"},
      {"Super+K", Modifier::Meta, Key::KeyK, "K"},
      {"Cmd+Shift+K", Modifier::Meta | Modifier::Shift, Key::KeyK, "Shift+K"},
      {"Command+K", Modifier::Meta, Key::KeyK, "K"},
      {"\tCtrl\n+\r\fK\v", Modifier::Ctrl, Key::KeyK, "Ctrl+K"},
      // No-break and ideographic spaces trim like ASCII ones.
      {"\xC2\xA0"
       "Ctrl\xE3\x80\x80+\xE2\x80\x83K",
       Modifier::Ctrl, Key::KeyK, "Ctrl+K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<Accelerator> parsed = parseAccelerator(c.text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(*parsed, (Accelerator{c.modifiers, c.key}));
    // The parsed value still holds Meta where the shown text leaves it out, so the two are
    // compared separately.
    EXPECT_EQ(shownText(*parsed), c.shown);
  }
}

TEST(Accelerator, FailuresNameTheWholeTextOrTheKey) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Three messages are possible. The format error covers modifiers with no key after them and
  // anything that follows the key, even another modifier. An empty token, including one of spaces
  // alone, has its own message that quotes the full text. An unknown key is quoted by itself,
  // already trimmed when it stood among other tokens. Numbered names must match exactly, so `F01`
  // and `F25` are both unknown.
  const Case cases[] = {
      {"Shift+Ctrl", invalidFormat("Shift+Ctrl")},
      {"Ctrl+S+T", invalidFormat("Ctrl+S+T")},
      {"Ctrl+S+Shift", invalidFormat("Ctrl+S+Shift")},
      {"Ctrl+Alt+Super+Shift", invalidFormat("Ctrl+Alt+Super+Shift")},
      {"Ctrl++S", "Found empty token while parsing accelerator: Ctrl++S"},
      {"Ctrl+S+", "Found empty token while parsing accelerator: Ctrl+S+"},
      {"+", "Found empty token while parsing accelerator: +"},
      {"Ctrl+ +S", "Found empty token while parsing accelerator: Ctrl+ +S"},
      {"Ctrl+Foo", unknownKey("Foo")},
      {"Ctrl+ Foo ", unknownKey("Foo")},
      // The key is checked when it is met, before what follows it.
      {"Ctrl+Foo+", unknownKey("Foo")},
      // A lone token is the key as written: untrimmed, and a modifier alone is no key.
      {" S", unknownKey(" S")},
      {"", unknownKey("")},
      {"Ctrl", unknownKey("Ctrl")},
      {"F0", unknownKey("F0")},
      {"F25", unknownKey("F25")},
      {"F01", unknownKey("F01")},
      {"Digit10", unknownKey("Digit10")},
      {"KeyAB", unknownKey("KeyAB")},
      {"Num10", unknownKey("Num10")},
      {"Plus", unknownKey("Plus")},
      // Upper-casing is ASCII only: the long s and the dotless i match no key name.
      {"Ctrl+\xC5\xBF", unknownKey("\xC5\xBF")},
      {"\xC4\xB1", unknownKey("\xC4\xB1")},
      {"\xC5\xBFhift+K", unknownKey("\xC5\xBFhift")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<Accelerator> parsed = parseAccelerator(c.text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), c.error);
  }
}

TEST(Accelerator, ShownKeyNames) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // Punctuation keys show as their character, letters in upper case, and some longer names in
  // short form, such as `PgDn`. Keys without a short form show their code name, which is why
  // `Num0` becomes `Numpad0` and `VolumeMute` becomes `AudioVolumeMute`.
  const Case cases[] = {
      {"`", "`"},
      {"Backslash", "\\"},
      {"BracketLeft", "["},
      {"]", "]"},
      {"Comma", ","},
      {"Equal", "="},
      {"Minus", "-"},
      {"Period", "."},
      {"Quote", "'"},
      {"Semicolon", ";"},
      {"Slash", "/"},
      {"Digit7", "7"},
      {"KeyQ", "Q"},
      {"z", "Z"},
      {"Space", "Space"},
      {"Tab", "Tab"},
      {"Delete", "Del"},
      {"Insert", "Ins"},
      {"PageDown", "PgDn"},
      {"PageUp", "PgUp"},
      {"ArrowDown", "Down"},
      {"Left", "Left"},
      {"ArrowRight", "Right"},
      {"Up", "Up"},
      {"Escape", "Esc"},
      {"Esc", "Esc"},
      {"F5", "F5"},
      {"F24", "F24"},
      {"Enter", "Enter"},
      {"Num0", "Numpad0"},
      {"NumPlus", "NumpadAdd"},
      {"NumEnter", "NumpadEnter"},
      {"Backspace", "Backspace"},
      {"CapsLock", "CapsLock"},
      {"PrintScreen", "PrintScreen"},
      {"VolumeMute", "AudioVolumeMute"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<Accelerator> parsed = parseAccelerator(c.text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(shownText(*parsed), c.shown);
  }
}

TEST(Accelerator, CodeNamesFollowTheKeyRuns) {
  // Samples the last member of each numbered or lettered run, where a wrong offset or run length
  // would show, and single keys around them.
  EXPECT_EQ(keyCodeName(Key::Backquote), "Backquote");
  EXPECT_EQ(keyCodeName(Key::Digit9), "Digit9");
  EXPECT_EQ(keyCodeName(Key::KeyZ), "KeyZ");
  EXPECT_EQ(keyCodeName(Key::Numpad9), "Numpad9");
  EXPECT_EQ(keyCodeName(Key::NumpadSubtract), "NumpadSubtract");
  EXPECT_EQ(keyCodeName(Key::F24), "F24");
  EXPECT_EQ(keyCodeName(Key::AudioVolumeMute), "AudioVolumeMute");
  // Every key name parses back from its own code name.
  for (const KeyName& entry : allKeyNames()) {
    SCOPED_TRACE(entry.name);
    // Code names are in mixed case and the list is in upper case, so this also depends on the
    // parser ignoring case. Aliases lead to the same code name and are therefore tested more than
    // once.
    Result<Accelerator> parsed = parseAccelerator(std::string(keyCodeName(entry.key)));
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->key, entry.key);
  }
}

TEST(Accelerator, MetaIsNeitherShownNorNative) {
  Result<Accelerator> parsed = parseAccelerator("Super+Ctrl+Alt+K");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_TRUE(hasModifier(parsed->modifiers, Modifier::Meta));
  // Parsing keeps Meta, and it is dropped only when the modifiers are prepared for the native
  // menu.
  EXPECT_EQ(nativeModifiers(*parsed), Modifier::Ctrl | Modifier::Alt);
  // The label and the shortcut are joined by a tab, with the shortcut in its shown form and order.
  EXPECT_EQ(labelWithAccelerator("Save all", *parsed), "Save all\tCtrl+Alt+K");

  Result<Accelerator> metaOnly = parseAccelerator("Super+K");
  ASSERT_TRUE(metaOnly.ok()) << metaOnly.error();
  // With Meta as the sole modifier nothing remains, so the menu gets the bare key and shows `K`.
  EXPECT_EQ(nativeModifiers(*metaOnly), Modifier::None);
  EXPECT_EQ(labelWithAccelerator("Keep", *metaOnly), "Keep\tK");
}

}  // namespace
}  // namespace tesvine::commands::menu
