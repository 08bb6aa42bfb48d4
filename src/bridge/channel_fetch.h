#pragma once
// The channel group: its one command, fetch, hands a parked channel message to the page.

#include <memory>

#include "bridge/command_group.h"

namespace tesvine::bridge {

// Registered after every other group.
std::unique_ptr<bridge::CommandGroup> makeChannelGroup();

}  // namespace tesvine::bridge
