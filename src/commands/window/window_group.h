#pragma once
// Queries and actions on the application's windows.

#include "bridge/command_group.h"

namespace tesvine::commands {

class WindowGroup : public bridge::CommandGroup {
 public:
  static constexpr std::string_view kName = "window";
  std::string_view name() const override { return kName; }
  std::string initScript(const bridge::ScriptEnvironment& environment) const override;
  bool handle(AppCore& core, bridge::Invocation invocation) override;
};

}  // namespace tesvine::commands
