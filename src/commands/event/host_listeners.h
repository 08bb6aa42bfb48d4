#pragma once
// Listeners the host itself registers for events (the test shell prints what it hears).
// They receive every emission their target passes, after the pages have been handed it.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "commands/event/emission_filter.h"
#include "commands/event/event_name.h"

namespace tesvine::commands::event {

class HostListeners {
 public:
  using Handler = std::function<void(const EventName& event, const std::string& payloadJson)>;

  std::uint32_t listen(EventName event, EventTarget target, Handler handler);
  void unlisten(std::uint32_t id);
  // Runs, outside the lock, every handler of `event` whose target passes `filter`, in the
  // order they were registered.
  void deliver(const EventName& event, std::string_view payloadJson, const EmissionFilter& filter);

 private:
  struct Entry {
    std::uint32_t id;
    EventName event;
    EventTarget target;
    // Shared with a delivery in progress, which runs it outside the lock.
    std::shared_ptr<const Handler> handler;
  };
  std::mutex mutex_;
  std::uint32_t nextId_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace tesvine::commands::event
