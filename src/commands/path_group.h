#pragma once
// Path operations: resolving, joining and naming file-system paths.

#include "commands/command_group.h"

namespace tesvine::commands {

class PathGroup : public CommandGroup {
 public:
  static constexpr std::string_view kName = "path";
  std::string_view name() const override { return kName; }
  std::string initScript(const ScriptEnvironment& environment) const override;
  bool handle(AppCore& core, Invocation invocation) override;
};

}  // namespace tesvine::commands
