#pragma once
// Channel messages too large for one script, parked in AppCore until the page fetches them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/channel_message.h"
#include "support/result.h"

namespace tesvine {
class AppCore;
}

namespace tesvine::bridge {

// Parks `message` for the web view it is sent to and returns its data identifier, taken
// from the process-wide counter (wrapping after 2^32 messages). Fails, parking nothing, when
// the message or the web view's unfetched data would pass its limit.
Result<std::uint32_t> parkChannelMessage(AppCore& core, std::string webviewLabel,
                                         ChannelMessage message);

// Hands out and forgets the message under `dataId`, but only to the web view it was sent
// to: for any other web view it answers nothing and the message stays for its owner.
std::optional<ChannelMessage> takeChannelMessage(AppCore& core, std::uint32_t dataId,
                                                 std::string_view webviewLabel);

// Forgets the message under `dataId` (its fetch could not be sent).
void dropChannelMessage(AppCore& core, std::uint32_t dataId);

}  // namespace tesvine::bridge
