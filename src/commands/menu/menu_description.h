#pragma once
// What the page sends to build menus: item entries, creation options, predefined actions,
// icons and positions, read from JSON. Reading needs no host state: image and object
// numbers are looked up later, when the objects are made.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bridge/channel_id.h"
#include "bridge/json_conversion.h"
#include "commands/menu/accelerator.h"
#include "commands/menu/menu_object.h"
#include "host/resource_table.h"
#include "platform/geometry.h"
#include "platform/native_menu.h"

namespace tesvine::commands::menu {

// A system icon's name, an image resource, or RGBA bytes given in place.
struct IconValue {
  std::variant<std::string, ResourceId, platform::RgbaImage> value;
};

struct AboutDescription {
  platform::AboutDetails details;  // without its icon, which is read separately
  std::optional<IconValue> icon;
};

struct PredefinedValue {
  platform::MenuAction action = platform::MenuAction::Separator;
  std::optional<AboutDescription> about;
};

struct ItemEntry;

// The members of an item description or of the creation options; each form reads the ones
// it knows.
struct ItemDescription {
  MenuKind kind = MenuKind::MenuItem;
  std::optional<std::string> id;
  std::optional<std::string> text;
  std::optional<bool> enabled;
  std::optional<bool> checked;
  std::optional<Accelerator> accelerator;
  std::optional<bridge::ChannelId> handler;
  std::optional<IconValue> icon;
  std::optional<PredefinedValue> item;
  std::vector<ItemEntry> items;
};

struct ExistingObject {
  ResourceId rid = 0;
  MenuKind kind = MenuKind::MenuItem;
};

// One element of an `items` array: an object the page holds, or a new item to make.
struct ItemEntry {
  std::variant<ExistingObject, ItemDescription> value;
};

// Where a pop-up menu goes, in the window's client area.
struct MenuPosition {
  bool logical = false;
  double x = 0;
  double y = 0;
};

// Creation options of `new`: every member optional.
struct CreationOptions {
  ItemDescription fields;
};

// A menu depth no page needs; deeper nesting is refused so that showing a menu cannot
// exhaust the stack.
inline constexpr int kDeepestMenu = 32;

}  // namespace tesvine::commands::menu

namespace tesvine::bridge {

template <>
struct JsonConversion<commands::menu::MenuKind> {
  static Result<commands::menu::MenuKind> convert(const nlohmann::json& value);
};
template <>
struct JsonConversion<commands::menu::Accelerator> {
  static Result<commands::menu::Accelerator> convert(const nlohmann::json& value);
};
template <>
struct JsonConversion<commands::menu::IconValue> {
  static Result<commands::menu::IconValue> convert(const nlohmann::json& value);
};
template <>
struct JsonConversion<commands::menu::PredefinedValue> {
  static Result<commands::menu::PredefinedValue> convert(const nlohmann::json& value);
};
template <>
struct JsonConversion<commands::menu::ItemEntry> {
  static Result<commands::menu::ItemEntry> convert(const nlohmann::json& value);
};
template <>
struct JsonConversion<commands::menu::ExistingObject> {
  static Result<commands::menu::ExistingObject> convert(const nlohmann::json& value);
};
template <>
struct JsonConversion<commands::menu::CreationOptions> {
  static Result<commands::menu::CreationOptions> convert(const nlohmann::json& value);
};
template <>
struct JsonConversion<commands::menu::MenuPosition> {
  static Result<commands::menu::MenuPosition> convert(const nlohmann::json& value);
};

}  // namespace tesvine::bridge
