/*
 * Decides whether one listener hears one emission by comparing kinds and labels, without any lock
 * or shared state. EmissionFilter picks a rule by its scope and falls back on targetMatches only
 * for emissions aimed at an explicit target.
 */
#include "commands/event/emission_filter.h"

namespace tesvine::commands::event {
namespace {

bool isOneOf(TargetKind kind, TargetKind first, TargetKind second) {
  return kind == first || kind == second;
}

// A listener of one of two labelled kinds, with the given label.
bool scopedTo(const EventTarget& listener, TargetKind first, TargetKind second,
              std::string_view label) {
  return isOneOf(listener.kind, first, second) && listener.label == label;
}

}  // namespace

bool targetMatches(const EventTarget& emission, const EventTarget& listener) {
  // Any on either side settles the match here, so the Any case in the switch is never taken.
  if (emission.kind == TargetKind::Any || listener.kind == TargetKind::Any) return true;
  switch (emission.kind) {
    case TargetKind::App:
      return listener.kind == TargetKind::App;
    case TargetKind::AnyLabel:
      // An AnyLabel emission to "main" reaches a Window "main" and a Webview "main" listener, but
      // not a Window "side" one.
      return kindHasLabel(listener.kind) && listener.label == emission.label;
    case TargetKind::Window:
    case TargetKind::Webview:
    case TargetKind::WebviewWindow:
      return scopedTo(listener, emission.kind, TargetKind::AnyLabel, emission.label);
    case TargetKind::Any:
      break;
  }
  return false;
}

bool holdsWindowOpen(const EventTarget& listener, std::string_view windowLabel) {
  return scopedTo(listener, TargetKind::Window, TargetKind::WebviewWindow, windowLabel);
}

bool EmissionFilter::reaches(const EventTarget& listener) const {
  switch (scope_) {
    case Scope::All:
      return true;
    case Scope::Target:
      return targetMatches(target_, listener);
    case Scope::Window:
      // These are the kinds holdsWindowOpen accepts, so a listener that can hold a window also
      // hears its close request; change the two together. Calling targetMatches with the stored
      // Window target would differ: it takes AnyLabel listeners and misses WebviewWindow ones.
      return listener.kind == TargetKind::Any ||
             scopedTo(listener, TargetKind::Window, TargetKind::WebviewWindow, target_.label);
    case Scope::Webview:
      return listener.kind == TargetKind::Any ||
             scopedTo(listener, TargetKind::Webview, TargetKind::WebviewWindow, target_.label);
  }
  return false;
}

}  // namespace tesvine::commands::event
