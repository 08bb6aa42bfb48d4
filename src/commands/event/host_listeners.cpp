#include "commands/event/host_listeners.h"

namespace tesvine::commands::event {

std::uint32_t HostListeners::listen(EventName event, EventTarget target, Handler handler) {
  std::lock_guard lock(mutex_);
  const std::uint32_t id = nextId_++;
  entries_.push_back({id, std::move(event), std::move(target),
                      std::make_shared<const Handler>(std::move(handler))});
  return id;
}

void HostListeners::unlisten(std::uint32_t id) {
  std::lock_guard lock(mutex_);
  // An identifier that is not registered removes nothing.
  std::erase_if(entries_, [id](const Entry& entry) { return entry.id == id; });
}

void HostListeners::deliver(const EventName& event, std::string_view payloadJson,
                            const EmissionFilter& filter) {
  std::vector<std::shared_ptr<const Handler>> reached;
  {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
      if (entry.event == event && filter.reaches(entry.target)) reached.push_back(entry.handler);
    }
  }
  if (reached.empty()) return;
  const std::string payload(payloadJson);
  // A handler may listen or unlisten itself.
  for (const auto& handler : reached) (*handler)(event, payload);
}

}  // namespace tesvine::commands::event
