#include "bridge/channel_data.h"

#include "host/app_core.h"

namespace tesvine::bridge {

std::uint32_t parkChannelMessage(AppCore& core, std::string webviewLabel, ChannelMessage message) {
  const std::uint32_t dataId =
      core.sharedState().channelData.nextDataId.fetch_add(1, std::memory_order_relaxed);
  PendingChannelMessage entry{std::move(webviewLabel), std::move(message)};
  core.pendingChannelData().with(
      [&](PendingChannelData& data) { data.entries.insert_or_assign(dataId, std::move(entry)); });
  return dataId;
}

std::optional<ChannelMessage> takeChannelMessage(AppCore& core, std::uint32_t dataId,
                                                 std::string_view webviewLabel) {
  return core.pendingChannelData().with(
      [&](PendingChannelData& data) -> std::optional<ChannelMessage> {
        const auto found = data.entries.find(dataId);
        if (found == data.entries.end() || found->second.webviewLabel != webviewLabel) {
          return std::nullopt;
        }
        ChannelMessage message = std::move(found->second.body);
        data.entries.erase(found);
        return message;
      });
}

void dropChannelMessage(AppCore& core, std::uint32_t dataId) {
  core.pendingChannelData().with([&](PendingChannelData& data) { data.entries.erase(dataId); });
}

}  // namespace tesvine::bridge
