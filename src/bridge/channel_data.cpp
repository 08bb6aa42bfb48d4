/*
 * Keeps large channel messages between the send and the page's fetch. An entry is stored under a
 * fresh identifier with its web view's label, then leaves by a take or by a drop. All three
 * operations go through the same guarded store in AppCore.
 */
#include "bridge/channel_data.h"

#include "context/page_contract.h"
#include "host/app_core.h"

namespace tesvine::bridge {

Result<std::uint32_t> parkChannelMessage(AppCore& core, std::string webviewLabel,
                                         ChannelMessage message) {
  // Characters for JSON, bytes for raw data. A message of exactly the limit passes, and a larger
  // one is refused before it uses up an identifier.
  const std::size_t size = std::visit([](const auto& body) { return body.size(); }, message);
  if (size > contract::kMaxChannelMessageBytes) {
    return Error{"the channel message is larger than the limit of " +
                 std::to_string(contract::kMaxChannelMessageBytes) + " bytes"};
  }
  const std::uint32_t dataId =
      core.sharedState().channelData.nextDataId.fetch_add(1, std::memory_order_relaxed);
  PendingChannelMessage entry{std::move(webviewLabel), std::move(message)};
  // The limit on waiting data is applied inside the lock, together with the insertion, so
  // concurrent senders cannot each pass it on an outdated total.
  const bool parked = core.pendingChannelData().with([&](PendingChannelData& data) {
    return data.park(dataId, std::move(entry), contract::kMaxWaitingChannelBytes);
  });
  if (!parked) {
    return Error{"the channel data waiting to be fetched by this web view is over the limit of " +
                 std::to_string(contract::kMaxWaitingChannelBytes) + " bytes"};
  }
  return dataId;
}

std::optional<ChannelMessage> takeChannelMessage(AppCore& core, std::uint32_t dataId,
                                                 std::string_view webviewLabel) {
  return core.pendingChannelData().with(
      [&](PendingChannelData& data) { return data.take(dataId, webviewLabel); });
}

void dropChannelMessage(AppCore& core, std::uint32_t dataId) {
  core.pendingChannelData().with([&](PendingChannelData& data) { data.drop(dataId); });
}

}  // namespace tesvine::bridge
