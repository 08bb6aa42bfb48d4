#pragma once
// Releases host objects that the page holds by number.

#include "commands/command_group.h"

namespace tesvine::commands {

class ResourcesGroup : public CommandGroup {
 public:
  static constexpr std::string_view kName = "resources";
  std::string_view name() const override { return kName; }
  bool handle(AppCore& core, Invocation invocation) override;
};

}  // namespace tesvine::commands
