#pragma once
// The host's four ways of emitting an event. Each checks the name, serialises the payload
// once, hands the delivery script to every web view that has listeners of the name, then
// tells the host's own listeners. They may be called from any thread. The host's own
// payloads are ordered objects, so pages see their members in the order they are written.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "commands/event/emission_filter.h"
#include "commands/event/event_target.h"
#include "support/result.h"

namespace tesvine {
class AppCore;
}

namespace tesvine::commands::event {

// Every listener of the name, whatever its target.
Status emitToAll(AppCore& core, std::string_view event, const nlohmann::ordered_json& payload);
// Listeners whose target matches `target`.
Status emitToTarget(AppCore& core, const EventTarget& target, std::string_view event,
                    const nlohmann::ordered_json& payload);
// Any listeners, and Window or WebviewWindow ones with the window's label.
Status emitToWindow(AppCore& core, const std::string& windowLabel, std::string_view event,
                    const nlohmann::ordered_json& payload);
// Any listeners, and Webview or WebviewWindow ones with the web view's label.
Status emitToWebview(AppCore& core, const std::string& webviewLabel, std::string_view event,
                     const nlohmann::ordered_json& payload);

// The common path of the four, with the payload as JSON text (a page's own payload passes
// through as the page wrote it). Stops at the first web view whose script cannot be handed
// over (the loop has ended) and answers that error; web views not yet visited get nothing.
Status emit(AppCore& core, std::string_view event, std::string_view payload,
            const EmissionFilter& filter);

}  // namespace tesvine::commands::event
