/*
 * Turns changes in the host's windows and web views into events that pages can hear. An emitter
 * pairs a prefixed name with an ordered JSON payload, or null where there is nothing to tell, and
 * passes both to the emit operations, whose status it answers. Window happenings share one helper,
 * drags choose their audience by the web view's place in its window, and creations go to all. A
 * close request also reads the listener registry, to decide whether the window may close.
 */
#include "commands/event/builtin_events.h"

#include "commands/event/emission_filter.h"
#include "commands/event/emit.h"
#include "commands/window/window_json.h"
#include "context/page_contract.h"
#include "host/app_core.h"

namespace tesvine::commands::event {
namespace {

// Payloads are ordered objects (window_json.h), so pages see their members in the order the
// page contract names them.
Status toWindow(AppCore& core, const std::string& windowLabel, std::string_view suffix,
                const OrderedJson& payload) {
  return emitToWindow(core, windowLabel, builtinEventName(suffix), payload);
}

std::string_view dragSuffix(platform::DragEvent::Kind kind) {
  switch (kind) {
    case platform::DragEvent::Kind::Enter:
      return builtin::kDragEnter;
    case platform::DragEvent::Kind::Over:
      return builtin::kDragOver;
    case platform::DragEvent::Kind::Drop:
      return builtin::kDragDrop;
    case platform::DragEvent::Kind::Leave:
      return builtin::kDragLeave;
  }
  // Reached only by a value outside the enumeration, which is then reported as a leave.
  return builtin::kDragLeave;
}

// Enter and Drop carry the paths and the position, Over the position alone, and Leave a JSON null,
// so a page has to take the paths from the enter or drop event.
OrderedJson dragPayload(const platform::DragEvent& drag) {
  OrderedJson payload = OrderedJson::object();
  switch (drag.kind) {
    case platform::DragEvent::Kind::Enter:
    case platform::DragEvent::Kind::Drop:
      payload["paths"] = drag.paths;
      payload["position"] = cursorPointJson({drag.x, drag.y});
      return payload;
    case platform::DragEvent::Kind::Over:
      payload["position"] = cursorPointJson({drag.x, drag.y});
      return payload;
    case platform::DragEvent::Kind::Leave:
      break;
  }
  return nullptr;
}

// Whether the web view is its window's only one and carries the window's label.
bool standsForItsWindow(AppCore& core, const std::string& webviewLabel) {
  auto windowLabel = core.webviewWindowLabel(webviewLabel);
  if (!windowLabel || *windowLabel != webviewLabel) return false;
  auto registry = core.windows().lock();
  auto window = registry->find(*windowLabel);
  return window != registry->end() && window->second.webviewLabels.size() == 1;
}

}  // namespace

std::string builtinEventName(std::string_view suffix) {
  return std::string(contract::kEventPrefix) + std::string(suffix);
}

Status emitResized(AppCore& core, const std::string& windowLabel, platform::PhysicalSize size) {
  return toWindow(core, windowLabel, builtin::kResize, pixelSizeJson(size));
}

Status emitMoved(AppCore& core, const std::string& windowLabel, platform::PhysicalPosition at) {
  return toWindow(core, windowLabel, builtin::kMove, pixelPositionJson(at));
}

Status emitFocusChanged(AppCore& core, const std::string& windowLabel, bool focused) {
  return toWindow(core, windowLabel, focused ? builtin::kFocus : builtin::kBlur, nullptr);
}

Status emitScaleChanged(AppCore& core, const std::string& windowLabel, double scaleFactor,
                        platform::PhysicalSize innerSize) {
  OrderedJson payload = OrderedJson::object();
  payload["scaleFactor"] = scaleFactor;
  payload["size"] = pixelSizeJson(innerSize);
  return toWindow(core, windowLabel, builtin::kScaleChange, payload);
}

Status emitThemeChanged(AppCore& core, const std::string& windowLabel, platform::Theme theme) {
  return toWindow(core, windowLabel, builtin::kThemeChanged, themeJson(theme));
}

Status emitDestroyed(AppCore& core, const std::string& windowLabel) {
  return toWindow(core, windowLabel, builtin::kDestroyed, nullptr);
}

// Searches the listeners of every web view, since a page in one window may listen with another
// window's label as its target. The registry stays locked until the answer is known.
bool closeIsHeld(AppCore& core, const std::string& windowLabel) {
  const std::string name = builtinEventName(builtin::kCloseRequested);
  auto registry = core.eventListeners().lock();
  for (const auto& [webviewLabel, byName] : registry->byWebview) {
    auto entries = byName.find(name);
    if (entries == byName.end()) continue;
    for (const EventListenerEntry& entry : entries->second) {
      if (holdsWindowOpen(entry.target, windowLabel)) return true;
    }
  }
  return false;
}

// The answer is settled before the event goes out, so a page that stops listening in response
// cannot change it. closeIsHeld has released the registry lock by then, and emit takes it again.
// The emission's status does not affect the answer.
bool requestWindowClose(AppCore& core, const std::string& windowLabel) {
  const bool held = closeIsHeld(core, windowLabel);
  (void)toWindow(core, windowLabel, builtin::kCloseRequested, nullptr);
  return !held;
}

Status emitDrag(AppCore& core, const std::string& webviewLabel, const platform::DragEvent& drag) {
  // Only a drop widens the allowed paths, and it does so before the event, so a page reacting to
  // it finds them already there. The scope lock ends with this block, ahead of the emission.
  if (drag.kind == platform::DragEvent::Kind::Drop && core.hasSharedState()) {
    auto scope = core.sharedState().scope.lock();
    for (const std::string& path : drag.paths) scope->allowedPaths.insert(path);
  }
  const std::string name = builtinEventName(dragSuffix(drag.kind));
  const OrderedJson payload = dragPayload(drag);
  // With the AnyLabel target, Window listeners of "main" hear the drags of its sole web view
  // "main". The other branch reaches only Any, Webview and WebviewWindow listeners.
  if (standsForItsWindow(core, webviewLabel)) {
    return emitToTarget(core, EventTarget::anyLabel(webviewLabel), name, payload);
  }
  return emitToWebview(core, webviewLabel, name, payload);
}

// The payload names the window because an emission to all does not otherwise tell listeners which
// one is meant.
Status emitWindowCreated(AppCore& core, const std::string& windowLabel) {
  OrderedJson payload = OrderedJson::object();
  payload["label"] = windowLabel;
  return emitToAll(core, builtinEventName(builtin::kWindowCreated), payload);
}

Status emitWebviewCreated(AppCore& core, const std::string& webviewLabel) {
  OrderedJson payload = OrderedJson::object();
  payload["label"] = webviewLabel;
  return emitToAll(core, builtinEventName(builtin::kWebviewCreated), payload);
}

}  // namespace tesvine::commands::event
