/*
 * Reads the page's JSON for menus into plain descriptions: item entries, creation options, icons,
 * predefined items, references to existing objects, and positions. Small member readers separate
 * "not given" from "wrong type", and a macro passes the first error up to the caller. Entries are
 * recursive: an entry tries each item form in turn, and a submenu's items are entries again, with
 * a per-thread depth count that bounds the nesting. Apart from that count no state outlives a
 * call, and no menu object is created or looked up here.
 */
#include "commands/menu/menu_description.h"

#include <array>
#include <utility>

namespace tesvine::bridge {
namespace {

using namespace commands::menu;
using platform::MenuAction;

// Drives both the lookup and the list of names in the error text. Names match exactly, case
// included. The count is part of the type, so it has to grow with each new pair.
constexpr std::array<std::pair<std::string_view, MenuAction>, 17> kActions = {{
    {"Separator", MenuAction::Separator},
    {"Copy", MenuAction::Copy},
    {"Cut", MenuAction::Cut},
    {"Paste", MenuAction::Paste},
    {"SelectAll", MenuAction::SelectAll},
    {"Undo", MenuAction::Undo},
    {"Redo", MenuAction::Redo},
    {"Minimize", MenuAction::Minimize},
    {"Maximize", MenuAction::Maximize},
    {"Fullscreen", MenuAction::Fullscreen},
    {"Hide", MenuAction::Hide},
    {"HideOthers", MenuAction::HideOthers},
    {"ShowAll", MenuAction::ShowAll},
    {"CloseWindow", MenuAction::CloseWindow},
    {"Quit", MenuAction::Quit},
    {"About", MenuAction::About},
    {"Services", MenuAction::Services},
}};

// Absent and null are both "not given".
template <typename T>
Result<std::optional<T>> optionalMember(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<T>();
  // A member that is present with the wrong type is an error, not an absent member.
  auto value = convertJson<T>(*it);
  if (!value) return Error{value.error()};
  return std::optional<T>(std::move(value).value());
}

// Built on optionalMember, so a null counts as missing here too.
template <typename T>
Result<T> requiredMember(const nlohmann::json& object, const char* key) {
  auto value = optionalMember<T>(object, key);
  if (!value) return Error{value.error()};
  if (!*value) return Error{std::string("missing field `") + key + "`"};
  return std::move(**value);
}

// Returns the error from the function that uses it, or moves the value into the target, so it
// works only in functions that return a Result. The do-while makes it one statement, which lets
// readPlainLike put it after an if without braces.
#define TESVINE_READ(target, expression)     \
  do {                                       \
    auto read_ = (expression);               \
    if (!read_) return Error{read_.error()}; \
    (target) = std::move(read_).value();     \
  } while (false)

Result<AboutDescription> readAbout(const nlohmann::json& value) {
  if (!value.is_object()) return Error{invalidTypeMessage(value, "struct AboutMetadata")};
  AboutDescription about;
  platform::AboutDetails& d = about.details;
  TESVINE_READ(d.name, optionalMember<std::string>(value, "name"));
  TESVINE_READ(d.version, optionalMember<std::string>(value, "version"));
  TESVINE_READ(d.shortVersion, optionalMember<std::string>(value, "shortVersion"));
  std::optional<std::vector<std::string>> authors;
  TESVINE_READ(authors, optionalMember<std::vector<std::string>>(value, "authors"));
  // Absent or null authors leave the list as it was constructed.
  if (authors) d.authors = std::move(*authors);
  TESVINE_READ(d.comments, optionalMember<std::string>(value, "comments"));
  TESVINE_READ(d.copyright, optionalMember<std::string>(value, "copyright"));
  TESVINE_READ(d.license, optionalMember<std::string>(value, "license"));
  TESVINE_READ(d.website, optionalMember<std::string>(value, "website"));
  TESVINE_READ(d.websiteLabel, optionalMember<std::string>(value, "websiteLabel"));
  TESVINE_READ(d.credits, optionalMember<std::string>(value, "credits"));
  TESVINE_READ(about.icon, optionalMember<IconValue>(value, "icon"));
  return about;
}

std::string actionNames() {
  std::string names;
  for (const auto& [name, action] : kActions) {
    if (!names.empty()) names += ", ";
    names += "`" + std::string(name) + "`";
  }
  return names;
}

// The members every item form may carry besides its own.
Result<ItemDescription> readCommon(const nlohmann::json& value, MenuKind kind) {
  if (!value.is_object()) return Error{invalidTypeMessage(value, "a menu item description")};
  ItemDescription item;
  item.kind = kind;
  TESVINE_READ(item.id, optionalMember<std::string>(value, "id"));
  TESVINE_READ(item.enabled, optionalMember<bool>(value, "enabled"));
  return item;
}

// The required "item" member is what sets this form apart: without it the entry is left to the
// forms of readPlainLike.
Result<ItemDescription> readPredefined(const nlohmann::json& value) {
  ItemDescription item;
  TESVINE_READ(item, readCommon(value, MenuKind::Predefined));
  item.id.reset();  // a predefined item takes no identifier of the page's
  TESVINE_READ(item.item, requiredMember<PredefinedValue>(value, "item"));
  TESVINE_READ(item.text, optionalMember<std::string>(value, "text"));
  return item;
}

// The kind decides which members are required besides "text": "checked" for a check item, "icon"
// for an icon item, "items" for a submenu. A missing one is an error, which lets the entry reader
// move on to the next form.
Result<ItemDescription> readPlainLike(const nlohmann::json& value, MenuKind kind) {
  ItemDescription item;
  TESVINE_READ(item, readCommon(value, kind));
  TESVINE_READ(item.text, requiredMember<std::string>(value, "text"));
  if (kind == MenuKind::Check) TESVINE_READ(item.checked, requiredMember<bool>(value, "checked"));
  if (kind == MenuKind::Icon) TESVINE_READ(item.icon, requiredMember<IconValue>(value, "icon"));
  // Submenus return before the accelerator and handler are read, so those members are ignored for
  // them.
  if (kind == MenuKind::Submenu) {
    TESVINE_READ(item.items, requiredMember<std::vector<ItemEntry>>(value, "items"));
    TESVINE_READ(item.icon, optionalMember<IconValue>(value, "icon"));
    return item;
  }
  TESVINE_READ(item.accelerator, optionalMember<Accelerator>(value, "accelerator"));
  TESVINE_READ(item.handler, optionalMember<ChannelId>(value, "handler"));
  return item;
}

// Entries nest through submenus; the count keeps a hostile page from nesting them deeper
// than the stack allows.
thread_local int entryDepth = 0;

}  // namespace

Result<MenuKind> JsonConversion<MenuKind>::convert(const nlohmann::json& value) {
  if (!value.is_string()) return Error{invalidTypeMessage(value, "enum ItemKind")};
  auto kind = kindFromText(value.get_ref<const std::string&>());
  if (!kind) {
    return Error{"unknown variant `" + value.get<std::string>() +
                 "`, expected one of `Menu`, `MenuItem`, `Predefined`, `Submenu`, `Check`, "
                 "`Icon`"};
  }
  return *kind;
}

Result<Accelerator> JsonConversion<Accelerator>::convert(const nlohmann::json& value) {
  if (!value.is_string()) return Error{invalidTypeMessage(value, "a string")};
  return parseAccelerator(value.get_ref<const std::string&>());
}

// A string is kept as text without being interpreted, a number is a resource identifier, and an
// object holds raw pixels. The resource is not looked up here, nor is the pixel data compared with
// the size.
Result<IconValue> JsonConversion<IconValue>::convert(const nlohmann::json& value) {
  if (value.is_string()) return IconValue{value.get<std::string>()};
  if (value.is_number()) {
    auto rid = convertJson<ResourceId>(value);
    if (!rid) return Error{rid.error()};
    return IconValue{*rid};
  }
  if (value.is_object()) {
    platform::RgbaImage image;
    TESVINE_READ(image.pixels, requiredMember<std::vector<std::uint8_t>>(value, "rgba"));
    TESVINE_READ(image.width, requiredMember<std::uint32_t>(value, "width"));
    TESVINE_READ(image.height, requiredMember<std::uint32_t>(value, "height"));
    return IconValue{std::move(image)};
  }
  return Error{"data did not match any form of an icon"};
}

// Accepts "Copy" or an object with one member, such as {"About": {...}}, whose key is the name and
// whose value is the details. {"Copy": null} reads like "Copy", because null details count as
// none.
Result<PredefinedValue> JsonConversion<PredefinedValue>::convert(const nlohmann::json& value) {
  std::string name;
  const nlohmann::json* details = nullptr;
  if (value.is_string()) {
    name = value.get<std::string>();
  } else if (value.is_object() && value.size() == 1) {
    name = value.begin().key();
    details = &value.begin().value();
  } else {
    return Error{invalidTypeMessage(value, "enum PredefinedMenuItemKind")};
  }
  for (const auto& [text, action] : kActions) {
    if (text != name) continue;
    PredefinedValue predefined{action, std::nullopt};
    if (details && !details->is_null()) {
      // Only About takes details; {"Copy": {}} is refused.
      if (action != MenuAction::About) {
        return Error{invalidTypeMessage(*details, "unit variant")};
      }
      TESVINE_READ(predefined.about, readAbout(*details));
    }
    return predefined;
  }
  return Error{"unknown variant `" + name + "`, expected one of " + actionNames()};
}

Result<ExistingObject> JsonConversion<ExistingObject>::convert(const nlohmann::json& value) {
  if (!value.is_array() || value.size() != 2) {
    return Error{invalidTypeMessage(value, "a tuple of size 2")};
  }
  ExistingObject object;
  TESVINE_READ(object.rid, convertJson<ResourceId>(value[0]));
  TESVINE_READ(object.kind, convertJson<MenuKind>(value[1]));
  return object;
}

Result<ItemEntry> JsonConversion<ItemEntry>::convert(const nlohmann::json& value) {
  // Checked before the count goes up, so a refused entry leaves it unchanged.
  if (entryDepth >= kDeepestMenu) {
    return Error{"menus may not nest deeper than " + std::to_string(kDeepestMenu) + " levels"};
  }
  ++entryDepth;
  struct Leave {
    // Lowers the count on each way out, early returns included. Without that, entries side by side
    // would add up as if they were nested.
    ~Leave() { --entryDepth; }
  } leave;
  // A failure only means that the value is not an [rid, kind] pair, so its error is dropped and
  // the object forms are tried.
  if (auto existing = convertJson<ExistingObject>(value)) return ItemEntry{*existing};
  if (value.is_object()) {
    // The forms in turn; the first that reads wins.
    if (auto item = readPredefined(value)) return ItemEntry{std::move(item).value()};
    // MenuItem comes last because it requires only "text": tried first, it would also take
    // {"text": "Wrap", "checked": true} and lose the check mark.
    for (MenuKind kind : {MenuKind::Check, MenuKind::Icon, MenuKind::Submenu, MenuKind::MenuItem}) {
      if (auto item = readPlainLike(value, kind)) return ItemEntry{std::move(item).value()};
    }
  }
  // The errors of the single forms are gone by now: {"text": "Save", "accelerator": "Ctrl+"} ends
  // here with this general message, not with the accelerator's own.
  return Error{"data did not match any form of a menu item entry"};
}

// No member is required and the kind is not set, so what a given kind needs is not checked in this
// reader. A bad accelerator given directly in the options keeps its own error text, unlike one
// inside an item entry.
Result<CreationOptions> JsonConversion<CreationOptions>::convert(const nlohmann::json& value) {
  if (!value.is_object()) return Error{invalidTypeMessage(value, "struct NewOptions")};
  CreationOptions options;
  ItemDescription& f = options.fields;
  TESVINE_READ(f.id, optionalMember<std::string>(value, "id"));
  TESVINE_READ(f.text, optionalMember<std::string>(value, "text"));
  TESVINE_READ(f.enabled, optionalMember<bool>(value, "enabled"));
  TESVINE_READ(f.checked, optionalMember<bool>(value, "checked"));
  TESVINE_READ(f.accelerator, optionalMember<Accelerator>(value, "accelerator"));
  TESVINE_READ(f.item, optionalMember<PredefinedValue>(value, "item"));
  TESVINE_READ(f.icon, optionalMember<IconValue>(value, "icon"));
  std::optional<std::vector<ItemEntry>> items;
  TESVINE_READ(items, optionalMember<std::vector<ItemEntry>>(value, "items"));
  if (items) f.items = std::move(*items);
  return options;
}

// The single member names the unit: {"Logical": {"x": 1.5, "y": 2}} sets the logical flag and is
// read as doubles, while Physical coordinates are read as 32-bit integers.
Result<MenuPosition> JsonConversion<MenuPosition>::convert(const nlohmann::json& value) {
  if (!value.is_object() || value.size() != 1) {
    return Error{invalidTypeMessage(value, "enum Position")};
  }
  const std::string& form = value.begin().key();
  const nlohmann::json& point = value.begin().value();
  if (!point.is_object()) return Error{invalidTypeMessage(point, "struct Position")};
  MenuPosition position;
  if (form == "Physical") {
    std::int32_t x = 0;
    std::int32_t y = 0;
    TESVINE_READ(x, requiredMember<std::int32_t>(point, "x"));
    TESVINE_READ(y, requiredMember<std::int32_t>(point, "y"));
    position.x = x;
    position.y = y;
  } else if (form == "Logical") {
    position.logical = true;
    TESVINE_READ(position.x, requiredMember<double>(point, "x"));
    TESVINE_READ(position.y, requiredMember<double>(point, "y"));
  } else {
    return Error{"unknown variant `" + form + "`, expected `Physical` or `Logical`"};
  }
  return position;
}

#undef TESVINE_READ

}  // namespace tesvine::bridge
