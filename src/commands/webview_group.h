#pragma once
// Queries and actions on web views.

#include "commands/command_group.h"

namespace tesvine::commands {

class WebViewGroup : public CommandGroup {
 public:
  static constexpr std::string_view kName = "webview";
  std::string_view name() const override { return kName; }
  bool handle(AppCore& core, Invocation invocation) override;
};

}  // namespace tesvine::commands
