/*
 * Serves the page's half of a parked channel message: the script made by channelFetchScript calls
 * this group with the identifier in a header, and the message comes back as the call's answer.
 */
#include "bridge/channel_fetch.h"

#include <memory>

#include "bridge/channel_data.h"
#include "bridge/header_value.h"
#include "context/page_contract.h"

namespace tesvine::bridge {
namespace {

// The answer to one fetch: the parked message named by the channel-id header, for the web
// view that is asking.
bridge::CallAnswer fetchChannelMessage(AppCore& core, const bridge::Invocation& invocation) {
  const std::string* header = platform::findHeader(invocation.headers, contract::kChannelIdHeader);
  // An absent, unreadable or non-numeric header all end as nullopt and share one error.
  const auto dataId = header && isVisibleAscii(*header) ? parseDecimalU32(*header) : std::nullopt;
  if (!dataId) return bridge::CallAnswer::error("missing channel id header");
  // The label comes from the invocation and not from the page's headers, so a guessed identifier
  // does not yield another web view's message.
  auto message = takeChannelMessage(core, *dataId, invocation.webviewLabel);
  if (!message) return bridge::CallAnswer::error("data not found");
  if (auto* json = std::get_if<std::string>(&*message)) {
    return bridge::CallAnswer::json(std::move(*json));
  }
  return bridge::CallAnswer::bytes(std::move(std::get<bridge::Bytes>(*message)));
}

class ChannelGroup final : public bridge::CommandGroup {
 public:
  std::string_view name() const override { return contract::kChannelGroup; }

  bool handle(AppCore& core, bridge::Invocation invocation) override {
    // The resolver is left untouched here; the dispatcher answers an unknown command itself when
    // it sees false.
    if (invocation.command != "fetch") return false;
    invocation.resolver.resolve(fetchChannelMessage(core, invocation));
    return true;
  }
};

}  // namespace

std::unique_ptr<bridge::CommandGroup> makeChannelGroup() {
  return std::make_unique<ChannelGroup>();
}

}  // namespace tesvine::bridge
