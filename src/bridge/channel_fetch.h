#pragma once
// The channel group: its one command, fetch, hands a parked channel message to the page.

#include "commands/command_group.h"

namespace tesvine::bridge {

// The answer to one fetch: the parked message named by the channel-id header, for the web
// view that is asking.
commands::CallAnswer fetchChannelMessage(AppCore& core, const commands::Invocation& invocation);

}  // namespace tesvine::bridge
