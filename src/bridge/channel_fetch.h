#pragma once
// The channel group: its one command, fetch, hands a parked channel message to the page.

#include "bridge/command_group.h"

namespace tesvine::bridge {

// The answer to one fetch: the parked message named by the channel-id header, for the web
// view that is asking.
bridge::CallAnswer fetchChannelMessage(AppCore& core, const bridge::Invocation& invocation);

}  // namespace tesvine::bridge
