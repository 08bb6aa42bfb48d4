/*
 * Answers the window commands by turning a name into a job for a worker. WindowGroup::handle looks
 * in the query table, then among a few fixed names, then in the table of changes, and hands the
 * chosen job to answerOnWorker. Jobs that touch a native window go on to the main thread through
 * askMainThread and find the window there by label. Both tables are static, so a job can refer to
 * their entries after handle has returned.
 */
#include "commands/window/window_group.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bridge/arguments.h"
#include "bridge/script_rendering.h"
#include "command_scripts_data.h"
#include "commands/window/main_thread_query.h"
#include "commands/window/window_commands.h"
#include "commands/window/window_creation.h"
#include "commands/window/window_json.h"
#include "host/app_core.h"

namespace tesvine::commands {
namespace {

using bridge::CallAnswer;
using platform::NativeWindow;

// What a query makes of the resolved window, on the main thread.
using WindowQuery = std::function<OrderedJson(AppCore&, NativeWindow&)>;

// Gives the state queries below a lambda result of type OrderedJson, where the bare expression
// would make it bool.
OrderedJson flag(bool value) {
  return value;
}

// The lambdas run on the main thread from runQuery, which needs an existing window even for the
// monitor and cursor queries that ignore it: an unknown label fails those as well.
const std::map<std::string, WindowQuery, std::less<>>& windowQueries() {
  using W = NativeWindow;
  static const std::map<std::string, WindowQuery, std::less<>> queries{
      {"scale_factor", [](AppCore&, W& w) { return OrderedJson(w.scaleFactor()); }},
      {"inner_position", [](AppCore&, W& w) { return pixelPositionJson(w.innerPosition()); }},
      {"outer_position", [](AppCore&, W& w) { return pixelPositionJson(w.outerPosition()); }},
      {"inner_size", [](AppCore&, W& w) { return pixelSizeJson(w.innerSize()); }},
      {"outer_size", [](AppCore&, W& w) { return pixelSizeJson(w.outerSize()); }},
      {"is_fullscreen", [](AppCore&, W& w) { return flag(w.states().fullscreen); }},
      {"is_minimized", [](AppCore&, W& w) { return flag(w.states().minimized); }},
      {"is_maximized", [](AppCore&, W& w) { return flag(w.states().maximized); }},
      {"is_focused", [](AppCore&, W& w) { return flag(w.states().focused); }},
      {"is_decorated", [](AppCore&, W& w) { return flag(w.states().decorated); }},
      {"is_resizable", [](AppCore&, W& w) { return flag(w.states().resizable); }},
      {"is_maximizable", [](AppCore&, W& w) { return flag(w.states().maximizable); }},
      {"is_minimizable", [](AppCore&, W& w) { return flag(w.states().minimizable); }},
      {"is_closable", [](AppCore&, W& w) { return flag(w.states().closable); }},
      {"is_visible", [](AppCore&, W& w) { return flag(w.states().visible); }},
      {"is_enabled", [](AppCore&, W& w) { return flag(w.states().enabled); }},
      {"is_always_on_top", [](AppCore&, W& w) { return flag(w.states().alwaysOnTop); }},
      {"title", [](AppCore&, W& w) { return OrderedJson(w.title()); }},
      {"theme", [](AppCore&, W& w) { return themeJson(w.theme()); }},
      {"current_monitor",
       [](AppCore&, W& w) { return optionalScreenInfoJson(w.currentMonitor()); }},
      {"primary_monitor",
       [](AppCore& core, W&) {
         return optionalScreenInfoJson(core.platform().screens().primaryMonitor());
       }},
      {"available_monitors",
       [](AppCore& core, W&) {
         // Starting from an explicit array makes the answer [] when there are no monitors; a
         // default-made value would be null.
         OrderedJson list = OrderedJson::array();
         for (const auto& monitor : core.platform().screens().monitors()) {
           list.push_back(screenInfoJson(monitor));
         }
         return list;
       }},
      {"cursor_position",
       [](AppCore& core, W&) {
         return cursorPointJson(core.platform().screens().cursorPosition());
       }},
  };
  return queries;
}

// `query` is borrowed from the static table, while the label is copied into the lambda.
CallAnswer runQuery(AppCore& core, const bridge::Invocation& invocation, const WindowQuery& query) {
  auto label = resolveWindowLabel(core, invocation);
  if (!label) return CallAnswer::error(label.error());
  auto value = askMainThread<OrderedJson>(core, [&core, label = *label, &query]() {
    // Looked up again although the label was already resolved, because the window may have closed
    // while the question waited for the main thread.
    auto window = core.nativeWindow(label);
    if (!window) return Result<OrderedJson>(Error{std::string(kWindowNotFound)});
    return Result<OrderedJson>(query(core, *window));
  });
  return value ? answerJson(*value) : CallAnswer::error(value.error());
}

// A point on the virtual desktop, in physical pixels; fractions are dropped.
CallAnswer monitorFromPoint(AppCore& core, const bridge::Invocation& invocation) {
  const bridge::Arguments args(invocation);
  auto x = args.required<double>("x");
  if (!x) return CallAnswer::error(x.error());
  auto y = args.required<double>("y");
  if (!y) return CallAnswer::error(y.error());
  // The label is only checked: a call naming an unknown window fails, but the window has no part
  // in finding the monitor.
  auto label = resolveWindowLabel(core, invocation);
  if (!label) return CallAnswer::error(label.error());
  auto value = askMainThread<OrderedJson>(core, [&core, x = *x, y = *y]() {
    // Converting a double outside the range of int32 is undefined behaviour, so such a point is
    // answered null, as lying on no monitor. The test is written as a negated "inside" so that
    // NaN, which fails all comparisons, ends up here too.
    if (!(x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)) {
      return Result<OrderedJson>(OrderedJson(nullptr));
    }
    // Floor rounds downwards, where a plain cast goes towards zero: 10.9 becomes 10 and -0.5
    // becomes -1, which keeps a point just left of zero on the monitor to the left.
    const platform::PhysicalPosition point{static_cast<std::int32_t>(std::floor(x)),
                                           static_cast<std::int32_t>(std::floor(y))};
    return Result<OrderedJson>(optionalScreenInfoJson(core.platform().screens().monitorAt(point)));
  });
  return value ? answerJson(*value) : CallAnswer::error(value.error());
}

CallAnswer allWindows(AppCore& core) {
  OrderedJson labels = OrderedJson::array();
  for (const auto& [label, entry] : *core.windows().lock()) labels.push_back(label);
  return answerJson(labels);
}

// Three exchanges with the loop, as a page's double click would make them one by one: the
// window may change in between, and each step acts on what it finds.
CallAnswer toggleMaximize(AppCore& core, const bridge::Invocation& invocation) {
  auto label = resolveWindowLabel(core, invocation);
  if (!label) return CallAnswer::error(label.error());
  // Runs one step on the main thread and looks the window up afresh. If it closes between steps,
  // the next one answers "window not found".
  auto ask = [&core, &label](std::function<bool(NativeWindow&)> step) {
    return askMainThread<bool>(core, [&core, &label, &step]() -> Result<bool> {
      auto window = core.nativeWindow(*label);
      if (!window) return Error{std::string(kWindowNotFound)};
      return step(*window);
    });
  };
  auto resizable = ask([](NativeWindow& w) { return w.states().resizable; });
  if (!resizable) return CallAnswer::error(resizable.error());
  // A window that cannot be resized is left alone, and the page still gets a successful null.
  if (!*resizable) return CallAnswer::json("null");
  auto maximized = ask([](NativeWindow& w) { return w.states().maximized; });
  if (!maximized) return CallAnswer::error(maximized.error());
  // Goes by the state read in the previous exchange and does not read it again.
  auto done = ask([wasMaximized = *maximized](NativeWindow& w) {
    if (wasMaximized) {
      w.unmaximize();
    } else {
      w.maximize();
    }
    return true;
  });
  return done ? CallAnswer::json("null") : CallAnswer::error(done.error());
}

}  // namespace

// Puts the environment's operating system name into the group's embedded script in place of the
// placeholder.
std::string WindowGroup::initScript(const bridge::ScriptEnvironment& environment) const {
  return bridge::renderTemplate(bridge::scriptText(embedded::script_window_group),
                                {{"__RENDER_os_name__", bridge::parsedValue(environment.osName)}});
}

// Returning false means that the name is unknown here and nothing was answered; true means that a
// job was queued, whose answer may still be an error.
bool WindowGroup::handle(AppCore& core, bridge::Invocation invocation) {
  const std::string& command = invocation.command;
  std::function<CallAnswer()> run;
  if (auto query = windowQueries().find(command); query != windowQueries().end()) {
    // The jobs copy the invocation because they run after this function's parameter is gone.
    // `query` is bound to the table's entry itself, not to the iterator, which ends with the if
    // statement.
    run = [&core, invocation, &query = query->second] { return runQuery(core, invocation, query); };
  } else if (command == "monitor_from_point") {
    run = [&core, invocation] { return monitorFromPoint(core, invocation); };
  } else if (command == "get_all_windows") {
    run = [&core] { return allWindows(core); };
  } else if (command == "internal_toggle_maximize") {
    run = [&core, invocation] { return toggleMaximize(core, invocation); };
  } else if (command == "create") {
    run = [&core, invocation] { return createWindowFromOptions(core, invocation); };
  } else if (auto change = findWindowChange(command)) {
    // `change` is a pointer into the static table, so copying the pointer is enough.
    run = [&core, invocation, change] { return runWindowChange(core, invocation, *change); };
  } else {
    return false;
  }
  answerOnWorker(core, invocation.resolver, std::move(run));
  return true;
}

}  // namespace tesvine::commands
