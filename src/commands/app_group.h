#pragma once
// The application's name, version, identifier and runtime details.

#include "commands/command_group.h"

namespace tesvine::commands {

class AppGroup : public CommandGroup {
 public:
  static constexpr std::string_view kName = "app";
  std::string_view name() const override { return kName; }
  bool handle(AppCore& core, Invocation invocation) override;
};

}  // namespace tesvine::commands
