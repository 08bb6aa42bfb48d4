#include "commands/event/emit.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "commands/event/event_name.h"
#include "commands/event/event_scripts.h"
#include "commands/event/host_listeners.h"
#include "host/app_core.h"

namespace tesvine::commands::event {

namespace {

// What the scripts of one emission share, for the backends that cannot hand the delivery
// over and evaluate the script instead: copied once for the emission, not for each web view.
struct Emission {
  EventName name;
  std::string payloadJson;
};

}  // namespace

Status emit(AppCore& core, std::string_view event, std::string_view payload,
            const EmissionFilter& filter) {
  auto name = EventName::forEmission(event);
  if (!name) return Error{name.error()};
  std::shared_ptr<const Emission> emission;
  {
    // Held while the scripts are handed over, so a listen or unlisten that arrives meanwhile
    // waits: handing over only queues the script (or records it), it never calls back here.
    auto registry = core.eventListeners().lock();
    for (const auto& [webviewLabel, byName] : registry->byWebview) {
      auto entries = byName.find(name->text());
      if (entries == byName.end()) continue;
      std::vector<std::uint32_t> ids;
      ids.reserve(entries->second.size());
      for (const EventListenerEntry& entry : entries->second) {
        if (filter.reaches(entry.target)) ids.push_back(entry.id);
      }
      platform::PageDelivery delivery{platform::PageDelivery::Kind::Event,
                                      deliveryText(*name, payload, ids), std::nullopt};
      if (!emission) {
        emission = std::make_shared<const Emission>(Emission{*name, std::string(payload)});
      }
      Status handed =
          core.deliverToPage(webviewLabel, std::move(delivery), [emission, ids = std::move(ids)] {
            return deliveryScript(emission->name, emission->payloadJson, ids);
          });
      if (!handed) return handed;
    }
  }
  core.attachments().get<HostListeners>().deliver(*name, payload, filter);
  return okStatus();
}

namespace {

std::string payloadText(const nlohmann::ordered_json& payload) {
  return payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

Status emitToAll(AppCore& core, std::string_view event, const nlohmann::ordered_json& payload) {
  return emit(core, event, payloadText(payload), EmissionFilter::toAll());
}

Status emitToTarget(AppCore& core, const EventTarget& target, std::string_view event,
                    const nlohmann::ordered_json& payload) {
  return emit(core, event, payloadText(payload), EmissionFilter::toTarget(target));
}

Status emitToWindow(AppCore& core, const std::string& windowLabel, std::string_view event,
                    const nlohmann::ordered_json& payload) {
  return emit(core, event, payloadText(payload), EmissionFilter::toWindow(windowLabel));
}

Status emitToWebview(AppCore& core, const std::string& webviewLabel, std::string_view event,
                     const nlohmann::ordered_json& payload) {
  return emit(core, event, payloadText(payload), EmissionFilter::toWebview(webviewLabel));
}

}  // namespace tesvine::commands::event
