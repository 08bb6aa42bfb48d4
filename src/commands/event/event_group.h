#pragma once
// The event channel: page listeners and events between page and host.

#include "bridge/command_group.h"

namespace tesvine::commands {

class EventGroup : public bridge::CommandGroup {
 public:
  static constexpr std::string_view kName = "event";
  std::string_view name() const override { return kName; }
  std::string initScript(const bridge::ScriptEnvironment& environment) const override;
  bool handle(AppCore& core, bridge::Invocation invocation) override;
};

}  // namespace tesvine::commands
