#pragma once
// The application's name, version, identifier and runtime details.

#include "bridge/command_group.h"

namespace tesvine::commands {

class AppGroup : public bridge::CommandGroup {
 public:
  static constexpr std::string_view kName = "app";
  std::string_view name() const override { return kName; }
  bool handle(AppCore& core, bridge::Invocation invocation) override;
};

}  // namespace tesvine::commands
