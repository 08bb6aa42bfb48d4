#pragma once
// The host's own command groups, in the order they are registered. The order is also the
// order in which their scripts reach every document.

#include <memory>
#include <vector>

#include "bridge/command_group.h"

namespace tesvine::commands {

std::vector<std::shared_ptr<bridge::CommandGroup>> makeBuiltInGroups();

}  // namespace tesvine::commands
