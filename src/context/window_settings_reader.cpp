/*
 * Turns the JSON object of a window record into a WindowSettings, driven by one table. Each row of
 * kFields ties a key and its aliases to a function that converts the value and stores it in one
 * member. At compile time the rows are flattened into kAcceptedNames, which maps every accepted
 * spelling to its row, and kNameList, which holds the spellings alone. readWindowSettings looks up
 * the object's members there, refuses unknown and repeated fields, and calls the row's reader; the
 * first error ends the read.
 */
#include "context/window_settings_reader.h"

#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <utility>

#include "context/color_reader.h"
#include "context/json_value_reader.h"
#include "context/window_value_readers.h"

namespace tesvine {
namespace {

using nlohmann::json;
using namespace json_reading;

using FieldReader = Status (*)(const json&, WindowSettings&);

// A key of the record: its camel-case name, the aliases it also answers to, and how its
// value is read.
struct Field {
  std::string_view key;
  std::string_view hyphenated;   // "" when the key has no such alias
  std::string_view underscored;  // "" when the key has no such alias
  FieldReader read;
};

// Generates the reader of one table row. Member and converter are template arguments, so each
// instantiation is an ordinary function that fits FieldReader. Read must yield something
// assignable to the member: x, an optional double, takes readOptionalNumber, while width takes
// readNumber. The member is written only after a successful read.
template <auto Member, auto Read>
Status assign(const json& value, WindowSettings& settings) {
  auto read = Read(value);
  if (!read) return Error{read.error()};
  settings.*Member = std::move(read).value();
  return okStatus();
}

// This and the next two functions bind readNullable to one type, so that a table row can name them
// as its converter.
Result<std::optional<bool>> readOptionalBool(const json& value) {
  return readNullable<bool>(value, readBool);
}

Result<std::optional<double>> readOptionalNumber(const json& value) {
  return readNullable<double>(value, readNumber);
}

Result<std::optional<std::string>> readOptionalString(const json& value) {
  return readNullable<std::string>(value, readString);
}

using W = WindowSettings;

// In the order of the window-record table; the unknown-field message lists them this way.
constexpr Field kFields[] = {
    {"label", "", "", assign<&W::label, readString>},
    {"create", "", "", assign<&W::create, readBool>},
    {"url", "", "", assign<&W::url, readWindowUrl>},
    {"userAgent", "user-agent", "", assign<&W::userAgent, readOptionalString>},
    {"dragDropEnabled", "drag-drop-enabled", "", assign<&W::dragDropEnabled, readBool>},
    {"center", "", "", assign<&W::center, readBool>},
    {"x", "", "", assign<&W::x, readOptionalNumber>},
    {"y", "", "", assign<&W::y, readOptionalNumber>},
    {"width", "", "", assign<&W::width, readNumber>},
    {"height", "", "", assign<&W::height, readNumber>},
    {"minWidth", "min-width", "", assign<&W::minWidth, readOptionalNumber>},
    {"minHeight", "min-height", "", assign<&W::minHeight, readOptionalNumber>},
    {"maxWidth", "max-width", "", assign<&W::maxWidth, readOptionalNumber>},
    {"maxHeight", "max-height", "", assign<&W::maxHeight, readOptionalNumber>},
    {"preventOverflow", "prevent-overflow", "", assign<&W::preventOverflow, readPreventOverflow>},
    {"resizable", "", "", assign<&W::resizable, readBool>},
    {"maximizable", "", "", assign<&W::maximizable, readBool>},
    {"minimizable", "", "", assign<&W::minimizable, readBool>},
    {"closable", "", "", assign<&W::closable, readBool>},
    {"title", "", "", assign<&W::title, readString>},
    {"fullscreen", "", "", assign<&W::fullscreen, readBool>},
    {"focus", "", "", assign<&W::focus, readBool>},
    {"focusable", "", "", assign<&W::focusable, readBool>},
    {"transparent", "", "", assign<&W::transparent, readBool>},
    {"maximized", "", "", assign<&W::maximized, readBool>},
    {"visible", "", "", assign<&W::visible, readBool>},
    {"decorations", "", "", assign<&W::decorations, readBool>},
    {"alwaysOnBottom", "always-on-bottom", "", assign<&W::alwaysOnBottom, readBool>},
    {"alwaysOnTop", "always-on-top", "", assign<&W::alwaysOnTop, readBool>},
    {"visibleOnAllWorkspaces", "visible-on-all-workspaces", "",
     assign<&W::visibleOnAllWorkspaces, readBool>},
    {"contentProtected", "content-protected", "", assign<&W::contentProtected, readBool>},
    {"skipTaskbar", "skip-taskbar", "", assign<&W::skipTaskbar, readBool>},
    {"windowClassname", "", "", assign<&W::windowClassname, readOptionalString>},
    {"theme", "", "", assign<&W::theme, readTheme>},
    {"titleBarStyle", "title-bar-style", "", assign<&W::titleBarStyle, readTitleBarStyle>},
    {"trafficLightPosition", "traffic-light-position", "",
     assign<&W::trafficLightPosition, readPosition>},
    {"hiddenTitle", "hidden-title", "", assign<&W::hiddenTitle, readBool>},
    {"acceptFirstMouse", "accept-first-mouse", "", assign<&W::acceptFirstMouse, readBool>},
    {"tabbingIdentifier", "tabbing-identifier", "",
     assign<&W::tabbingIdentifier, readOptionalString>},
    {"additionalBrowserArgs", "additional-browser-args", "",
     assign<&W::additionalBrowserArgs, readOptionalString>},
    {"shadow", "", "", assign<&W::shadow, readBool>},
    {"windowEffects", "window-effects", "", assign<&W::windowEffects, readWindowEffects>},
    {"incognito", "", "", assign<&W::incognito, readBool>},
    {"parent", "", "", assign<&W::parent, readOptionalString>},
    {"proxyUrl", "proxy-url", "", assign<&W::proxyUrl, readProxyUrl>},
    {"zoomHotkeysEnabled", "zoom-hotkeys-enabled", "", assign<&W::zoomHotkeysEnabled, readBool>},
    {"browserExtensionsEnabled", "browser-extensions-enabled", "",
     assign<&W::browserExtensionsEnabled, readBool>},
    {"useHttpsScheme", "use-https-scheme", "", assign<&W::useHttpsScheme, readBool>},
    {"devtools", "", "", assign<&W::devtools, readOptionalBool>},
    {"backgroundColor", "background-color", "", assign<&W::backgroundColor, readOptionalColor>},
    {"backgroundThrottling", "background-throttling", "",
     assign<&W::backgroundThrottling, readBackgroundThrottling>},
    {"javascriptDisabled", "javascript-disabled", "", assign<&W::javascriptDisabled, readBool>},
    {"allowLinkPreview", "allow-link-preview", "", assign<&W::allowLinkPreview, readBool>},
    {"disableInputAccessoryView", "disable-input-accessory-view", "disable_input_accessory_view",
     assign<&W::disableInputAccessoryView, readBool>},
    {"dataDirectory", "data-directory", "", assign<&W::dataDirectory, readDataDirectory>},
    {"dataStoreIdentifier", "data-store-identifier", "",
     assign<&W::dataStoreIdentifier, readDataStoreIdentifier>},
    {"scrollBarStyle", "scroll-bar-style", "", assign<&W::scrollBarStyle, readScrollBarStyle>},
};
// Sizes the duplicate check in readWindowSettings, so a new row in kFields is tracked without
// another edit.
constexpr std::size_t kFieldCount = std::size(kFields);

// Must agree with the loop that fills kAcceptedNames: a count too low makes that loop write past
// the array, which fails to compile, and one too high leaves empty names at the end.
constexpr std::size_t countAcceptedNames() {
  std::size_t count = 0;
  for (const Field& field : kFields) {
    // Each bool adds 0 or 1: label counts 1, userAgent 2 and disableInputAccessoryView 3.
    count += 1 + !field.hyphenated.empty() + !field.underscored.empty();
  }
  return count;
}

struct AcceptedName {
  std::string_view name;
  // Index into kFields, not into kAcceptedNames.
  std::size_t field = 0;
};

// Each key's hyphenated alias comes before its camel-case name, the underscored one last.
constexpr auto kAcceptedNames = [] {
  std::array<AcceptedName, countAcceptedNames()> names{};
  std::size_t next = 0;
  // The two indices drift apart at the first alias: userAgent is row 3 and fills slots 3
  // ("user-agent") and 4 ("userAgent"), both with field 3.
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (!kFields[i].hyphenated.empty()) names[next++] = {kFields[i].hyphenated, i};
    names[next++] = {kFields[i].key, i};
    if (!kFields[i].underscored.empty()) names[next++] = {kFields[i].underscored, i};
  }
  return names;
}();

// A separate array because acceptedWindowSettingsNames hands out a span of string_view, which
// needs the names side by side without the field indices.
constexpr auto kNameList = [] {
  std::array<std::string_view, kAcceptedNames.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kAcceptedNames[i].name;
  return names;
}();

// Exact, case-sensitive match. "user-agent" and "userAgent" both return 3, and that shared index
// lets readWindowSettings see two spellings as one field.
std::optional<std::size_t> findField(std::string_view name) {
  for (const AcceptedName& accepted : kAcceptedNames) {
    if (accepted.name == name) return accepted.field;
  }
  return std::nullopt;
}

Error unknownField(std::string_view name) {
  std::string message = "unknown field `" + std::string(name) + "`, expected one of ";
  for (std::size_t i = 0; i < kNameList.size(); ++i) {
    if (i > 0) message += ", ";
    message += "`";
    message += kNameList[i];
    message += "`";
  }
  return Error{std::move(message)};
}

}  // namespace

// The span views a constant with static storage, so callers may keep it for the life of the
// program.
std::span<const std::string_view> acceptedWindowSettingsNames() {
  return kNameList;
}

Result<WindowSettings> readWindowSettings(const json& value) {
  // Needed before items(): null and an empty array have nothing to iterate and would otherwise
  // come out as a record of defaults.
  if (!value.is_object()) return invalidType(value, "a window record (a JSON object)");

  // Starts from the member initialisers, so an empty object gives label "main" at 800 by 600.
  WindowSettings settings;
  std::bitset<kFieldCount> given;
  for (const auto& [name, member] : value.items()) {
    const std::optional<std::size_t> field = findField(name);
    if (!field) return unknownField(name);
    // A JSON object holds each exact name once, so a repeat here means two spellings of one key,
    // such as "user-agent" next to "userAgent"; the error then names userAgent. Without this test
    // the spelling iterated last would win.
    if (given.test(*field)) {
      return Error{"duplicate field `" + std::string(kFields[*field].key) + "`"};
    }
    given.set(*field);
    // On failure the partly filled settings are dropped and the caller gets the error alone.
    if (Status read = kFields[*field].read(member, settings); !read) return Error{read.error()};
  }
  return settings;
}

}  // namespace tesvine
