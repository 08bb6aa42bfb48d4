#pragma once
// Path operations: resolving, joining and naming file-system paths.

#include "bridge/command_group.h"

namespace tesvine::commands {

class PathGroup : public bridge::CommandGroup {
 public:
  static constexpr std::string_view kName = "path";
  std::string_view name() const override { return kName; }
  std::string initScript(const bridge::ScriptEnvironment& environment) const override;
  bool handle(AppCore& core, bridge::Invocation invocation) override;
};

}  // namespace tesvine::commands
