#pragma once
// Listener identifiers come from one counter for the whole process, so an identifier names
// one listener whatever its web view or event name; `unlisten` relies on that.

#include <atomic>
#include <cstdint>

namespace tesvine::commands::event {

class ListenerIdCounter {
 public:
  // Starts at 0 in the host; another start lets a test reach the wrap-around.
  explicit ListenerIdCounter(std::uint32_t first = 0) : next_(first) {}

  // Safe from any thread. After 2^32 registrations the numbers start again at 0.
  std::uint32_t take() { return next_.fetch_add(1, std::memory_order_relaxed); }

 private:
  std::atomic<std::uint32_t> next_;
};

}  // namespace tesvine::commands::event
