#pragma once
// The scripts the host evaluates in a page for events: one records a new listener in the
// page's listener registry, the other hands one emission to the page's delivery function.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "commands/event/event_name.h"
#include "commands/event/event_target.h"

namespace tesvine::commands::event {

// Defines the registry on `window` and the name's table in it when they are missing (both
// without prototype, so a name like "__proto__" is an ordinary key), then the listener
// record {target, handlerId} under `listenerId`, configurable so the page can drop it.
std::string registrationScript(const EventName& event, std::uint32_t listenerId,
                               const EventTarget& target, std::uint32_t handlerId);

// Calls the page's delivery function, when it exists, with {event, payload} and the
// identifiers of the listeners that the emission reaches. `payloadJson` is the payload's
// JSON text ("null" when there is none); an empty `listenerIds` is still delivered.
std::string deliveryScript(const EventName& event, std::string_view payloadJson,
                           std::span<const std::uint32_t> listenerIds);

// The same emission as the text that a backend hands the page's delivery function itself
// (platform::PageDelivery): "<ids, comma-separated> LF <name> LF <payload JSON>".
std::string deliveryText(const EventName& event, std::string_view payloadJson,
                         std::span<const std::uint32_t> listenerIds);

}  // namespace tesvine::commands::event
