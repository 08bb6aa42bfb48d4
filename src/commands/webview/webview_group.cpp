/*
 * Answers page commands about web views: the list of them, the position or size of one, and the
 * creation of a window. handle picks a job for the command and hands it to the worker pool, since
 * position and size wait for the main thread, where runQuery makes the native call. Commands in
 * kNotOffered are answered at once with an error, and unknown ones are left unanswered with a
 * result of false.
 */
#include "commands/webview/webview_group.h"

#include <array>
#include <functional>

#include "bridge/arguments.h"
#include "commands/window/main_thread_query.h"
#include "commands/window/window_commands.h"
#include "commands/window/window_creation.h"
#include "commands/window/window_json.h"
#include "host/app_core.h"

namespace tesvine::commands {
namespace {

using bridge::CallAnswer;

constexpr std::string_view kWebviewNotFound = "webview not found";

// Commands of the group that this platform does not offer. internal_toggle_devtools is not
// among them: the group does not know it at all.
constexpr std::array<std::string_view, 13> kNotOffered{
    "set_webview_auto_resize",
    "set_webview_background_color",
    "set_webview_position",
    "set_webview_size",
    "set_webview_zoom",
    "clear_all_browsing_data",
    "print",
    "set_webview_focus",
    "webview_close",
    "webview_hide",
    "webview_show",
    "reparent",
    "create_webview",
};

// Absent, null or "": the calling web view.
Result<std::string> resolveWebviewLabel(AppCore& core, const bridge::Invocation& invocation) {
  auto label = bridge::Arguments(invocation).optional<std::string>("label");
  if (!label) return Error{label.error()};
  // The caller's own label is not checked against the table here; runQuery finds out on the main
  // thread whether that web view still exists.
  if (!*label || (*label)->empty()) return invocation.webviewLabel;
  if (!core.webviews().lock()->contains(**label)) return Error{std::string(kWebviewNotFound)};
  return **label;
}

// Uses only the table entries and no native object, so it does not go through the main thread.
CallAnswer allWebviews(AppCore& core) {
  OrderedJson list = OrderedJson::array();
  for (const auto& [label, entry] : *core.webviews().lock()) {
    OrderedJson info = OrderedJson::object();
    info["window_label"] = entry.windowLabel;
    info["label"] = label;
    list.push_back(std::move(info));
  }
  return answerJson(list);
}

using WebviewQuery = std::function<OrderedJson(platform::NativeWebView&)>;

CallAnswer runQuery(AppCore& core, const bridge::Invocation& invocation,
                    const WebviewQuery& query) {
  auto label = resolveWebviewLabel(core, invocation);
  if (!label) return CallAnswer::error(label.error());
  auto value = askMainThread<OrderedJson>(core, [&]() -> Result<OrderedJson> {
    // The web view can close between the label check on the worker and this point, so it is looked
    // up again. The captured references stay valid because askMainThread waits for the result.
    auto webview = core.nativeWebView(*label);
    if (!webview) return Error{std::string(kWebviewNotFound)};
    return query(*webview);
  });
  return value ? answerJson(*value) : CallAnswer::error(value.error());
}

}  // namespace

bool WebViewGroup::handle(AppCore& core, bridge::Invocation invocation) {
  const std::string& command = invocation.command;
  // Jobs copy the invocation because they may run after handle has returned. They can hold core by
  // reference, since answerOnWorker runs a job only while it keeps the AppCore alive.
  std::function<CallAnswer()> run;
  if (command == "get_all_webviews") {
    run = [&core] { return allWebviews(core); };
  } else if (command == "webview_position") {
    run = [&core, invocation] {
      return runQuery(core, invocation,
                      [](platform::NativeWebView& w) { return pixelPositionJson(w.position()); });
    };
  } else if (command == "webview_size") {
    run = [&core, invocation] {
      return runQuery(core, invocation,
                      [](platform::NativeWebView& w) { return pixelSizeJson(w.size()); });
    };
  } else if (command == "create_webview_window") {
    run = [&core, invocation] { return createWindowFromOptions(core, invocation); };
  } else if (std::find(kNotOffered.begin(), kNotOffered.end(), command) != kNotOffered.end()) {
    invocation.resolver.resolve(CallAnswer::error(notOfferedMessage(command)));
    return true;
  } else {
    return false;
  }
  answerOnWorker(core, invocation.resolver, std::move(run));
  return true;
}

}  // namespace tesvine::commands
