#pragma once
// Native menus and their items.

#include "bridge/command_group.h"

namespace tesvine::commands {

class MenuGroup : public bridge::CommandGroup {
 public:
  static constexpr std::string_view kName = "menu";
  std::string_view name() const override { return kName; }
  bool handle(AppCore& core, bridge::Invocation invocation) override;
};

}  // namespace tesvine::commands
