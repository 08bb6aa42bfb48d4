/*
 * Runs the commands that change one native window. A table pairs command names with actions;
 * findWindowChange picks the row, and runWindowChange reads `value`, resolves the label and then
 * runs the action through askMainThread, where the window itself is looked up. The members of
 * `value` are checked inside the action, so a malformed size is reported only once the window has
 * been found. The table is static and is not altered after it is built, so a row's address stays
 * good while the call moves from one thread to another.
 */
#include "commands/window/window_commands.h"

#include <array>
#include <functional>

#include "bridge/arguments.h"
#include "commands/window/main_thread_query.h"
#include "host/app_core.h"

namespace tesvine::commands {

using bridge::CallAnswer;
using platform::NativeWindow;

// A change reads its `value` (when it takes one) and then acts on the window on the main
// thread. One without an action is a command this platform does not offer.
struct WindowChange {
  using Action = std::function<Status(AppCore&, NativeWindow&, const nlohmann::json& value)>;
  std::string_view name;
  // Also decides how a failed action is worded: when set, runWindowChange reports the failure as
  // an error of the `value` argument.
  bool takesValue = false;
  Action action;
};

namespace {

template <typename T>
Result<T> readValue(const nlohmann::json& value) {
  return bridge::convertJson<T>(value);
}

// {"width", "height"} in physical pixels, as the size queries answer.
Result<platform::PhysicalSize> readSize(const nlohmann::json& value) {
  // This test has to come first, because value() on JSON that is not an object throws instead of
  // answering an error.
  if (!value.is_object()) return Error{bridge::invalidTypeMessage(value, "a size")};
  // An absent member is converted as null. Width is read before height, so when both are bad the
  // error is about the width.
  auto width = readValue<std::uint32_t>(value.value("width", nlohmann::json()));
  if (!width) return Error{width.error()};
  auto height = readValue<std::uint32_t>(value.value("height", nlohmann::json()));
  if (!height) return Error{height.error()};
  return platform::PhysicalSize{*width, *height};
}

// Works as readSize does, but with signed coordinates, since a monitor left of or above the
// primary one has negative positions.
Result<platform::PhysicalPosition> readPosition(const nlohmann::json& value) {
  if (!value.is_object()) return Error{bridge::invalidTypeMessage(value, "a position")};
  auto x = readValue<std::int32_t>(value.value("x", nlohmann::json()));
  if (!x) return Error{x.error()};
  auto y = readValue<std::int32_t>(value.value("y", nlohmann::json()));
  if (!y) return Error{y.error()};
  return platform::PhysicalPosition{*x, *y};
}

// Builds a table action from a setter that takes a bool. The setter is fixed when the table is
// built and the window is supplied with the call, so one lambda serves whichever window is named.
// A value that does not convert leaves the window untouched.
WindowChange::Action withBool(void (NativeWindow::*setter)(bool)) {
  return [setter](AppCore&, NativeWindow& window, const nlohmann::json& value) -> Status {
    auto on = readValue<bool>(value);
    if (!on) return Error{on.error()};
    (window.*setter)(*on);
    return okStatus();
  };
}

// For methods with neither argument nor result: the action ignores `value` and reports success as
// soon as the method returns.
WindowChange::Action plain(void (NativeWindow::*action)()) {
  return [action](AppCore&, NativeWindow& window, const nlohmann::json&) -> Status {
    (window.*action)();
    return okStatus();
  };
}

WindowChange::Action sizeLimit(
    void (NativeWindow::*setter)(std::optional<platform::PhysicalSize>)) {
  return [setter](AppCore&, NativeWindow& window, const nlohmann::json& value) -> Status {
    // Null has to be caught before readSize, which would refuse it as not being an object. It
    // reaches the setter as nullopt, which stands for having no limit.
    if (value.is_null()) {
      (window.*setter)(std::nullopt);
      return okStatus();
    }
    auto size = readSize(value);
    if (!size) return Error{size.error()};
    (window.*setter)(*size);
    return okStatus();
  };
}

// Into the middle of the work area of the window's monitor.
Status centre(AppCore& core, NativeWindow& window, const nlohmann::json&) {
  auto monitor = window.currentMonitor();
  // A window that reports no current monitor is centred on the primary one; only when that is
  // missing too does the command fail.
  if (!monitor) monitor = core.platform().screens().primaryMonitor();
  if (!monitor) return Error{"no monitor to centre the window on"};
  // The outer size is used because the position set below is that of the outer frame, so the title
  // bar and borders count in the centring.
  const platform::PhysicalSize outer = window.outerSize();
  // Half of the space left over, as an offset from the work area's edge. Widening to signed 64
  // bits keeps the unsigned subtraction from wrapping when the window is larger than the area:
  // 1920 and 800 give 560, while 1080 and 1200 give -60, which starts the window above the work
  // area.
  const auto half = [](std::uint32_t area, std::uint32_t size) {
    return (static_cast<std::int64_t>(area) - static_cast<std::int64_t>(size)) / 2;
  };
  window.setOuterPosition(
      {static_cast<std::int32_t>(monitor->workPosition.x +
                                 half(monitor->workSize.width, outer.width)),
       static_cast<std::int32_t>(monitor->workPosition.y +
                                 half(monitor->workSize.height, outer.height))});
  return okStatus();
}

const std::vector<WindowChange>& windowChanges() {
  using W = NativeWindow;
  // Names must stay unique, since the search takes the first match. The rows at the end with an
  // empty action are kept so that their names are still recognised and get the "does not offer"
  // answer instead of being unknown to the group.
  static const std::vector<WindowChange> changes{
      {"set_title", true,
       [](AppCore&, W& w, const nlohmann::json& value) -> Status {
         auto title = readValue<std::string>(value);
         if (!title) return Error{title.error()};
         w.setTitle(*title);
         return okStatus();
       }},
      {"set_size", true,
       [](AppCore&, W& w, const nlohmann::json& value) -> Status {
         auto size = readSize(value);
         if (!size) return Error{size.error()};
         // Sets the inner size, whereas set_position below moves the outer frame.
         w.setInnerSize(*size);
         return okStatus();
       }},
      {"set_position", true,
       [](AppCore&, W& w, const nlohmann::json& value) -> Status {
         auto position = readPosition(value);
         if (!position) return Error{position.error()};
         w.setOuterPosition(*position);
         return okStatus();
       }},
      {"set_min_size", true, sizeLimit(&W::setMinInnerSize)},
      {"set_max_size", true, sizeLimit(&W::setMaxInnerSize)},
      {"set_fullscreen", true, withBool(&W::setFullscreen)},
      {"set_always_on_top", true, withBool(&W::setAlwaysOnTop)},
      {"set_decorations", true, withBool(&W::setDecorations)},
      {"set_resizable", true, withBool(&W::setResizable)},
      {"center", false, centre},
      {"close", false, plain(&W::requestClose)},
      {"destroy", false, plain(&W::destroy)},
      {"hide", false, plain(&W::hide)},
      {"show", false, plain(&W::show)},
      {"maximize", false, plain(&W::maximize)},
      {"unmaximize", false, plain(&W::unmaximize)},
      {"minimize", false, plain(&W::minimize)},
      {"unminimize", false, plain(&W::unminimize)},
      {"set_focus", false, plain(&W::focus)},
      {"toggle_maximize", false,
       [](AppCore&, W& w, const nlohmann::json&) -> Status {
         // The state is read and acted on in the same visit to the main thread. Unlike the group's
         // internal_toggle_maximize, this does not ask whether the window is resizable.
         if (w.states().maximized) {
           w.unmaximize();
         } else {
           w.maximize();
         }
         return okStatus();
       }},
      // What the window system here cannot do, or this build does not need.
      {"set_always_on_bottom", true, {}},
      {"set_background_color", true, {}},
      {"set_badge_count", true, {}},
      {"set_closable", true, {}},
      {"set_content_protected", true, {}},
      {"set_cursor_grab", true, {}},
      {"set_cursor_icon", true, {}},
      {"set_cursor_position", true, {}},
      {"set_cursor_visible", true, {}},
      {"set_effects", true, {}},
      {"set_enabled", true, {}},
      {"set_focusable", true, {}},
      {"set_icon", true, {}},
      {"set_ignore_cursor_events", true, {}},
      {"set_maximizable", true, {}},
      {"set_minimizable", true, {}},
      {"set_overlay_icon", true, {}},
      {"set_progress_bar", true, {}},
      {"set_shadow", true, {}},
      {"set_simple_fullscreen", true, {}},
      {"set_size_constraints", true, {}},
      {"set_skip_taskbar", true, {}},
      {"set_theme", true, {}},
      {"set_title_bar_style", true, {}},
      {"set_visible_on_all_workspaces", true, {}},
      {"request_user_attention", true, {}},
      {"start_resize_dragging", true, {}},
      {"start_dragging", false, {}},
  };
  return changes;
}

}  // namespace

Result<std::string> resolveWindowLabel(AppCore& core, const bridge::Invocation& invocation) {
  auto label = bridge::Arguments(invocation).optional<std::string>("label");
  if (!label) return Error{label.error()};
  // The outer Result tells a conversion error, the inner optional an absent label. The calling
  // window's own label is returned without a look in the registry.
  if (!*label || (*label)->empty()) return invocation.windowLabel;
  // The registry lock is held only for this test. The window can be gone by the time the main
  // thread gets to it, so callers look it up again there.
  if (!core.windows().lock()->contains(**label)) return Error{std::string(kWindowNotFound)};
  return **label;
}

std::string notOfferedMessage(std::string_view command) {
  return "this platform does not offer the command " + std::string(command);
}

// The pointer leads into the static table and may be kept by a queued call. The match is exact,
// including case.
const WindowChange* findWindowChange(std::string_view command) {
  for (const WindowChange& change : windowChanges()) {
    if (change.name == command) return &change;
  }
  return nullptr;
}

CallAnswer runWindowChange(AppCore& core, const bridge::Invocation& invocation,
                           const WindowChange& change) {
  // Comes before the arguments are read, so a command that is not offered gets this answer even
  // when its arguments are bad.
  if (!change.action) return CallAnswer::error(notOfferedMessage(change.name));
  // Stays null for commands without a value; their actions ignore it.
  nlohmann::json value;
  if (change.takesValue) {
    auto read = bridge::Arguments(invocation).required<nlohmann::json>("value");
    if (!read) return CallAnswer::error(read.error());
    value = std::move(read).value();
  }
  auto label = resolveWindowLabel(core, invocation);
  if (!label) return CallAnswer::error(label.error());
  // The lambda borrows `value`, `label` and `change` by reference, so this relies on askMainThread
  // not returning before the lambda is finished with them.
  auto done = askMainThread<bool>(core, [&]() -> Result<bool> {
    auto window = core.nativeWindow(*label);
    if (!window) return Error{std::string(kWindowNotFound)};
    Status applied = change.action(core, *window, value);
    // A bad height in set_size comes out as "invalid args `value` for command `set_size`: ..."
    // with the reader's message at the end. A failure of `center`, which takes no value, is passed
    // on as it is.
    if (!applied && change.takesValue) {
      return Error{"invalid args `value` for command `" + std::string(change.name) +
                   "`: " + applied.error()};
    }
    if (!applied) return Error{applied.error()};
    // Only a filler for the bool result; the page is answered null.
    return true;
  });
  return done ? CallAnswer::json("null") : CallAnswer::error(done.error());
}

}  // namespace tesvine::commands
