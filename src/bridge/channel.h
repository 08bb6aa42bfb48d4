#pragma once
// Channels carry messages from the host to one page callback. Small messages travel inside
// one script; larger ones are parked and the script makes the page fetch them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bridge/channel_message.h"
#include "support/result.h"

namespace tesvine {
class AppCore;
}

namespace tesvine::bridge {

// Messages strictly smaller than these go inside the script.
inline constexpr std::size_t kDirectJsonLimit = 8192;
inline constexpr std::size_t kDirectBytesLimit = 1024;

// Copies share the channel, and so a page channel's message index. A channel does not keep
// the application alive: once it is gone, sending fails.
class Channel {
 public:
  // Answers one call of the message endpoint: the callback gets the message itself. The
  // call's document, when given, is the one the answer may reach.
  static Channel host(AppCore& core, std::string webviewLabel, std::uint32_t callback,
                      std::optional<std::uint64_t> document = std::nullopt);
  // A channel the page named in an argument: the callback gets {message, index}, the index
  // counting the channel's messages from 0 so that the page can restore their order (a
  // fetched message may arrive after a later direct one).
  static Channel page(AppCore& core, std::string webviewLabel, std::uint32_t callback);

  std::uint32_t callback() const { return callback_; }
  const std::string& webviewLabel() const { return webviewLabel_; }

  // Safe from any thread. Returns once the script is handed over; fails only when it
  // cannot be.
  Status send(ChannelMessage message) const;

 private:
  Channel(AppCore& core, std::string webviewLabel, std::uint32_t callback, bool indexed,
          std::optional<std::uint64_t> document);

  std::weak_ptr<AppCore> core_;
  std::string webviewLabel_;
  // The document that made the channel; its messages never reach a later one.
  std::optional<std::uint64_t> document_;
  std::uint32_t callback_;
  std::shared_ptr<std::atomic<std::uint32_t>> nextIndex_;  // page channels only
};

// The script that makes the page fetch the parked message `dataId` and hand it to
// `callback`, wrapped with `index` for a page channel.
std::string channelFetchScript(std::uint32_t dataId, std::uint32_t callback,
                               std::optional<std::uint32_t> index);

}  // namespace tesvine::bridge
