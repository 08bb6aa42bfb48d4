#pragma once
// Native menus and their items.

#include "bridge/command_group.h"

namespace tesvine::commands {

class MenuGroup : public bridge::CommandGroup {
 public:
  static constexpr std::string_view kName = "menu";
  // The identifiers of the default menu's "Window" and "Help" submenus.
  static constexpr std::string_view kDefaultWindowSubmenuId = "__tesvine_window_menu__";
  static constexpr std::string_view kDefaultHelpSubmenuId = "__tesvine_help_menu__";
  std::string_view name() const override { return kName; }
  bool handle(AppCore& core, bridge::Invocation invocation) override;
};

}  // namespace tesvine::commands
