#pragma once
// Which listeners an emission reaches, judged by the target each listener registered with.

#include <string>
#include <string_view>
#include <utility>

#include "commands/event/event_target.h"

namespace tesvine::commands::event {

// An emission aimed at `emission` reaches a listener registered with `listener` when either
// is Any, when both are App, or when the labels agree and the kinds fit: an AnyLabel
// emission reaches every labelled listener; a Window, Webview or WebviewWindow emission
// reaches listeners of its own kind and AnyLabel ones. So a Window emission misses a
// WebviewWindow listener of the same label, and the other way round.
bool targetMatches(const EventTarget& emission, const EventTarget& listener);

// A listener that makes the host keep the window `windowLabel` open when it is asked to
// close: one scoped to that window as Window or WebviewWindow. Any and AnyLabel listeners
// hear the request without holding the window.
bool holdsWindowOpen(const EventTarget& listener, std::string_view windowLabel);

// The filter of one emitting operation.
class EmissionFilter {
 public:
  // Every listener of the name, whatever its target.
  static EmissionFilter toAll() { return EmissionFilter(Scope::All, {}); }
  // Listeners whose target matches `target` (targetMatches).
  static EmissionFilter toTarget(EventTarget target) {
    return EmissionFilter(Scope::Target, std::move(target));
  }
  // Host happenings of a window: Any listeners, and Window or WebviewWindow ones with its
  // label. AnyLabel listeners are left out.
  static EmissionFilter toWindow(std::string label) {
    return EmissionFilter(Scope::Window, EventTarget::window(std::move(label)));
  }
  // Host happenings of a web view: Any listeners, and Webview or WebviewWindow ones with its
  // label.
  static EmissionFilter toWebview(std::string label) {
    return EmissionFilter(Scope::Webview, EventTarget::webview(std::move(label)));
  }

  bool reaches(const EventTarget& listener) const;

 private:
  enum class Scope { All, Target, Window, Webview };
  EmissionFilter(Scope scope, EventTarget target) : scope_(scope), target_(std::move(target)) {}

  Scope scope_;
  EventTarget target_;
};

}  // namespace tesvine::commands::event
