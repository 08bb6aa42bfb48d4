#pragma once
// Native menus and their items.

#include "commands/command_group.h"

namespace tesvine::commands {

class MenuGroup : public CommandGroup {
 public:
  static constexpr std::string_view kName = "menu";
  std::string_view name() const override { return kName; }
  bool handle(AppCore& core, Invocation invocation) override;
};

}  // namespace tesvine::commands
