#pragma once
// Images the page creates and reads through the host.

#include "bridge/command_group.h"

namespace tesvine::commands {

class ImageGroup : public bridge::CommandGroup {
 public:
  static constexpr std::string_view kName = "image";
  std::string_view name() const override { return kName; }
  bool handle(AppCore& core, bridge::Invocation invocation) override;
};

}  // namespace tesvine::commands
