#pragma once
// Where an event is aimed, or which emissions a listener wants: everything, the application,
// or things with a given label. Plain data, so that the host's listener table can hold it;
// the event channel gives it its JSON form and its matching rules.

#include <compare>
#include <string>
#include <utility>

namespace tesvine {

enum class TargetKind { Any, AnyLabel, App, Window, Webview, WebviewWindow };

struct EventTarget {
  TargetKind kind = TargetKind::Any;
  std::string label;  // empty for the kinds without a label

  static EventTarget any() { return {TargetKind::Any, {}}; }
  static EventTarget anyLabel(std::string label) {
    return {TargetKind::AnyLabel, std::move(label)};
  }
  static EventTarget app() { return {TargetKind::App, {}}; }
  static EventTarget window(std::string label) { return {TargetKind::Window, std::move(label)}; }
  static EventTarget webview(std::string label) { return {TargetKind::Webview, std::move(label)}; }
  static EventTarget webviewWindow(std::string label) {
    return {TargetKind::WebviewWindow, std::move(label)};
  }

  friend auto operator<=>(const EventTarget&, const EventTarget&) = default;
  friend bool operator==(const EventTarget&, const EventTarget&) = default;
};

}  // namespace tesvine
