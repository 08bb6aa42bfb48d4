#pragma once
// Queries and actions on web views.

#include "bridge/command_group.h"

namespace tesvine::commands {

class WebViewGroup : public bridge::CommandGroup {
 public:
  static constexpr std::string_view kName = "webview";
  std::string_view name() const override { return kName; }
  bool handle(AppCore& core, bridge::Invocation invocation) override;
};

}  // namespace tesvine::commands
