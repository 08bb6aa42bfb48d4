#pragma once
// Releases host objects that the page holds by number.

#include "bridge/command_group.h"

namespace tesvine::commands {

class ResourcesGroup : public bridge::CommandGroup {
 public:
  static constexpr std::string_view kName = "resources";
  std::string_view name() const override { return kName; }
  bool handle(AppCore& core, bridge::Invocation invocation) override;
};

}  // namespace tesvine::commands
