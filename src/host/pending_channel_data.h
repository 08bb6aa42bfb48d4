#pragma once
// Channel messages parked until the page fetches them, with the bytes each web view has
// waiting: a page that never fetches must not make the host hold more and more.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tesvine {

// JSON text or raw bytes, and the web view it was sent to (only that web view may fetch it).
struct PendingChannelMessage {
  std::string webviewLabel;
  std::variant<std::string, std::vector<std::uint8_t>> body;
};

class PendingChannelData {
 public:
  using Body = std::variant<std::string, std::vector<std::uint8_t>>;

  // Parks `message` under `id` unless the bytes its web view has waiting would then pass
  // `limit`; false when it does not park it.
  bool park(std::uint32_t id, PendingChannelMessage message, std::size_t limit);
  // The message under `id`, taken out, but only for the web view it was sent to.
  std::optional<Body> take(std::uint32_t id, std::string_view webviewLabel);
  void drop(std::uint32_t id);
  // Everything parked for one web view (its document was replaced, or it went away).
  void forget(std::string_view webviewLabel);

  std::size_t waitingBytes(std::string_view webviewLabel) const;
  std::size_t size() const { return entries_.size(); }

 private:
  void erase(std::unordered_map<std::uint32_t, PendingChannelMessage>::iterator entry);
  void uncount(const std::string& webviewLabel, std::size_t size);

  std::unordered_map<std::uint32_t, PendingChannelMessage> entries_;
  std::unordered_map<std::string, std::size_t> waiting_;  // bytes by web view
};

}  // namespace tesvine
