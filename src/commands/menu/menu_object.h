#pragma once
// The portable menu model: menus and items as the page built them. Native menus are shown
// from it (platform/native_menu.h). Only the main thread touches it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/menu/accelerator.h"
#include "host/resource_table.h"
#include "platform/native_menu.h"

namespace tesvine::commands::menu {

enum class MenuKind { Menu, MenuItem, Predefined, Submenu, Check, Icon };

std::string_view kindText(MenuKind kind);
std::optional<MenuKind> kindFromText(std::string_view text);

class MenuObject final : public Resource {
 public:
  MenuObject(MenuKind kind, std::uint64_t number, std::string id)
      : kind_(kind), number_(number), id_(std::move(id)) {}

  MenuKind kind() const { return kind_; }
  // The object's place in the process-wide count; names it to the native menus.
  std::uint64_t number() const { return number_; }
  const std::string& id() const { return id_; }
  bool isContainer() const { return kind_ == MenuKind::Menu || kind_ == MenuKind::Submenu; }

  std::string text;
  bool enabled = true;
  bool checked = false;
  std::optional<Accelerator> accelerator;
  std::optional<platform::MenuIcon> icon;
  platform::MenuAction action = platform::MenuAction::Separator;
  std::optional<platform::AboutDetails> about;
  std::vector<std::shared_ptr<MenuObject>> items;

  // Whether `other` is this object or sits anywhere below it. Objects may be shared between
  // containers, so both walks visit each object once, without recursion.
  bool holds(const MenuObject* other) const;
  // How many levels of items show below this object: 0 for an item or an empty container,
  // 1 for a container of items that are not containers, and so on.
  int levels() const;
  // The object numbered `number` below this one; null when there is none.
  std::shared_ptr<MenuObject> findNumber(std::uint64_t number) const;

  // The description the native menus show; the items of a container only when asked.
  platform::MenuNode node(bool withItems) const;

 private:
  MenuKind kind_;
  std::uint64_t number_;
  std::string id_;
};

// What a predefined item is called when the page gives no text.
std::string_view defaultActionText(platform::MenuAction action);

}  // namespace tesvine::commands::menu
