/*
 * Sends a message to a page callback by one of two routes, chosen by kind and size. Small messages
 * are handed to the core together with a function that can build an equivalent script; larger ones
 * are parked, and a script makes the page fetch them by id. Both routes carry the channel's
 * document, so a message is tied to the page that was loaded when the channel was made.
 */
#include "bridge/channel.h"

#include "bridge/channel_data.h"
#include "bridge/result_script.h"
#include "context/page_contract.h"
#include "host/app_core.h"

namespace tesvine::bridge {
namespace {

// `argument` is a JavaScript expression inserted unquoted: "response" with index 3 gives {
// message: response, index: 3 }.
std::string indexed(std::string_view argument, std::optional<std::uint32_t> index) {
  if (!index) return std::string(argument);
  return "{ message: " + std::string(argument) + ", index: " + std::to_string(*index) + " }";
}

}  // namespace

// document_ is looked up with the member webviewLabel_, since the parameter has been moved from by
// then. This relies on webviewLabel_ being declared before document_.
Channel::Channel(AppCore& core, std::string webviewLabel, std::uint32_t callback, bool indexed,
                 std::optional<std::uint64_t> document)
    : core_(core.weak_from_this()),
      webviewLabel_(std::move(webviewLabel)),
      document_(document ? document : core.currentDocument(webviewLabel_)),
      callback_(callback),
      nextIndex_(indexed ? std::make_shared<std::atomic<std::uint32_t>>(0) : nullptr) {}

Channel Channel::host(AppCore& core, std::string webviewLabel, std::uint32_t callback,
                      std::optional<std::uint64_t> document) {
  return Channel(core, std::move(webviewLabel), callback, false, document);
}

Channel Channel::page(AppCore& core, std::string webviewLabel, std::uint32_t callback) {
  return Channel(core, std::move(webviewLabel), callback, true, std::nullopt);
}

Status Channel::send(ChannelMessage message) const {
  const std::shared_ptr<AppCore> core = core_.lock();
  if (!core) return Error{"the application has shut down"};
  std::optional<std::uint32_t> index;
  // Taken before the route is chosen, so direct and parked messages share one sequence. Relaxed
  // order is enough, as the counter only has to give out distinct numbers.
  if (nextIndex_) index = nextIndex_->fetch_add(1, std::memory_order_relaxed);

  // Where the backend hands messages to the page's delivery function, bytes go as they are.
  // The first line is "<callback> <index, or ->".
  const auto head = [&] {
    // Callback 42 gives "42 0" for a page channel's first message and "42 -" for a host channel.
    return std::to_string(callback_) + ' ' + (index ? std::to_string(*index) : "-") + '\n';
  };
  // The delivery takes a copy; the script, made only where the backend cannot hand the
  // delivery over, takes the message itself.
  if (auto* json = std::get_if<std::string>(&message)) {
    // Never JSON.parse here: below the direct limit a literal is as fast.
    if (json->size() < kDirectJsonLimit) {
      // Built in its own statement because it copies the text that the lambda below moves away;
      // inside one call the order of the two would be unspecified.
      platform::PageDelivery delivery{platform::PageDelivery::Kind::ChannelMessage, head() + *json,
                                      std::nullopt};
      return core->deliverToPage(
          webviewLabel_, std::move(delivery),
          [callback = callback_, json = std::move(*json), index] {
            return callbackScript(callback, indexed(json, index));
          },
          document_);
    }
  } else if (auto& bytes = std::get<bridge::Bytes>(message); bytes.size() < kDirectBytesLimit) {
    platform::PageDelivery delivery{platform::PageDelivery::Kind::ChannelMessage, head(), bytes};
    return core->deliverToPage(
        webviewLabel_, std::move(delivery),
        [callback = callback_, bytes = std::move(bytes), index] {
          const std::string buffer = "new Uint8Array(" + bytesAsJsonArray(bytes) + ").buffer";
          return callbackScript(callback, indexed(buffer, index));
        },
        document_);
  }

  // Once the webview shows another document nobody would fetch the message, so it is dropped
  // before parking and reported as success.
  if (document_ && core->currentDocument(webviewLabel_) != document_) return okStatus();
  const auto dataId = parkChannelMessage(*core, webviewLabel_, std::move(message));
  if (!dataId) return Error{dataId.error()};
  Status sent =
      core->evaluateScript(webviewLabel_, channelFetchScript(*dataId, callback_, index), document_);
  // Without the script the page never learns the id, so the parked message would stay behind.
  if (!sent) dropChannelMessage(*core, *dataId);
  return sent;
}

std::string channelFetchScript(std::uint32_t dataId, std::uint32_t callback,
                               std::optional<std::uint32_t> index) {
  const std::string bridge = "window." + std::string(contract::kBridgeObject);
  return bridge + ".invoke('" + std::string(contract::kChannelFetchCommand) +
         "', null, { headers: { '" + std::string(contract::kChannelIdHeader) + "': '" +
         std::to_string(dataId) + "' } }).then((response) => " +
         callbackScript(callback, indexed("response", index)) + ").catch(console.error)";
}

}  // namespace tesvine::bridge
