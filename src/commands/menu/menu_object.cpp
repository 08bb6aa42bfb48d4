/*
 * Describes the page-built menu model to the native menus and finds objects in it again. A
 * description carries the object's number as its key, and a pick hands that key back for
 * findNumber to resolve. Since containers may share an item, the model is a graph and not a tree,
 * so the walks remember by address which objects they have met. node() describes one object and at
 * most its direct items; a caller that wants a whole menu recurses itself.
 */
#include "commands/menu/menu_object.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tesvine::commands::menu {
namespace {

constexpr std::array<std::pair<MenuKind, std::string_view>, 6> kKinds = {{
    {MenuKind::Menu, "Menu"},
    {MenuKind::MenuItem, "MenuItem"},
    {MenuKind::Predefined, "Predefined"},
    {MenuKind::Submenu, "Submenu"},
    {MenuKind::Check, "Check"},
    {MenuKind::Icon, "Icon"},
}};

// Menu and Submenu both become the native Submenu kind. MenuItem leaves the switch for the Plain
// at the end.
platform::MenuItemKind nodeKind(MenuKind kind) {
  switch (kind) {
    case MenuKind::Check:
      return platform::MenuItemKind::Check;
    case MenuKind::Icon:
      return platform::MenuItemKind::Icon;
    case MenuKind::Menu:
    case MenuKind::Submenu:
      return platform::MenuItemKind::Submenu;
    case MenuKind::Predefined:
      return platform::MenuItemKind::Predefined;
    case MenuKind::MenuItem:
      break;
  }
  return platform::MenuItemKind::Plain;
}

}  // namespace

std::string_view kindText(MenuKind kind) {
  for (const auto& [k, text] : kKinds) {
    if (k == kind) return text;
  }
  return "MenuItem";
}

// The match is exact: "Menu" gives MenuKind::Menu, "menu" gives nullopt.
std::optional<MenuKind> kindFromText(std::string_view text) {
  for (const auto& [kind, name] : kKinds) {
    if (name == text) return kind;
  }
  return std::nullopt;
}

bool MenuObject::holds(const MenuObject* other) const {
  std::vector<const MenuObject*> pending{this};
  std::unordered_set<const MenuObject*> seen{this};
  while (!pending.empty()) {
    const MenuObject* next = pending.back();
    pending.pop_back();
    if (next == other) return true;
    for (const auto& item : next->items) {
      // Marking an object when it is queued, not when it is taken out, keeps one shared by two
      // containers from being queued twice.
      if (seen.insert(item.get()).second) pending.push_back(item.get());
    }
  }
  return false;
}

namespace {

// Each shared object is counted once, so a submenu placed many times over at every level
// costs no more than its own items. The model holds no cycle (a menu cannot contain itself)
// and no more levels than the limit plus what one call adds, so the recursion stays short.
int levelsBelow(const MenuObject& object, std::unordered_map<const MenuObject*, int>& counted) {
  if (object.items.empty()) return 0;
  if (auto found = counted.find(&object); found != counted.end()) return found->second;
  int deepest = 0;
  for (const auto& item : object.items) {
    if (item->isContainer()) deepest = std::max(deepest, levelsBelow(*item, counted));
  }
  // An empty container has already returned 0, so a menu whose only item is an empty submenu has 1
  // level. With a plain item inside it, the submenu counts 1 and the menu 2.
  counted.emplace(&object, deepest + 1);
  return deepest + 1;
}

}  // namespace

int MenuObject::levels() const {
  std::unordered_map<const MenuObject*, int> counted;
  return levelsBelow(*this, counted);
}

std::shared_ptr<MenuObject> MenuObject::findNumber(std::uint64_t number) const {
  std::vector<const MenuObject*> pending{this};
  std::unordered_set<const MenuObject*> seen{this};
  while (!pending.empty()) {
    const MenuObject* next = pending.back();
    pending.pop_back();
    for (const auto& item : next->items) {
      // Tested here, on the parent's shared pointer, because the queue holds only raw pointers and
      // could not give the caller ownership. The starting object itself is not tested.
      if (item->number() == number) return item;
      if (seen.insert(item.get()).second) pending.push_back(item.get());
    }
  }
  return nullptr;
}

platform::MenuNode MenuObject::node(bool withItems) const {
  platform::MenuNode node;
  node.key = number_;
  node.kind = nodeKind(kind_);
  node.text = text;
  node.enabled = enabled;
  node.checked = checked;
  if (accelerator) {
    // The modifier flags come from the set that nativeModifiers returns, while the shown text is
    // made from the accelerator as stored.
    const Modifier modifiers = nativeModifiers(*accelerator);
    node.shortcut = platform::MenuShortcut{
        .ctrl = hasModifier(modifiers, Modifier::Ctrl),
        .shift = hasModifier(modifiers, Modifier::Shift),
        .alt = hasModifier(modifiers, Modifier::Alt),
        .code = std::string(keyCodeName(accelerator->key)),
        .shown = shownText(*accelerator),
    };
  }
  node.icon = icon;
  node.action = action;
  node.about = about;
  if (withItems) {
    // Passing false stops after one level: a submenu among the items comes out without its own
    // items.
    for (const auto& item : items) node.items.push_back(item->node(false));
  }
  return node;
}

std::string_view defaultActionText(platform::MenuAction action) {
  using platform::MenuAction;
  switch (action) {
    case MenuAction::Separator:
      return "";
    case MenuAction::Copy:
      return "Copy";
    case MenuAction::Cut:
      return "Cut";
    case MenuAction::Paste:
      return "Paste";
    case MenuAction::SelectAll:
      return "Select All";
    case MenuAction::Undo:
      return "Undo";
    case MenuAction::Redo:
      return "Redo";
    case MenuAction::Minimize:
      return "Minimize";
    case MenuAction::Maximize:
      return "Maximize";
    case MenuAction::Fullscreen:
      return "Toggle Full Screen";
    case MenuAction::Hide:
      return "Hide";
    case MenuAction::HideOthers:
      return "Hide Others";
    case MenuAction::ShowAll:
      return "Show All";
    case MenuAction::CloseWindow:
      return "Close Window";
    case MenuAction::Quit:
      return "Quit";
    case MenuAction::About:
      return "About";
    case MenuAction::Services:
      return "Services";
  }
  return "";
}

}  // namespace tesvine::commands::menu
