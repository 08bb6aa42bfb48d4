#pragma once
// Queries and actions on the application's windows.

#include "commands/command_group.h"

namespace tesvine::commands {

class WindowGroup : public CommandGroup {
 public:
  static constexpr std::string_view kName = "window";
  std::string_view name() const override { return kName; }
  std::string initScript(const ScriptEnvironment& environment) const override;
  bool handle(AppCore& core, Invocation invocation) override;
};

}  // namespace tesvine::commands
