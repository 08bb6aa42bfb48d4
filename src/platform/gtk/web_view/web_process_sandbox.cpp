#include "platform/gtk/web_view/web_process_sandbox.h"

#include <cstdio>
#include <future>
#include <optional>
#include <string>

#include "platform/gtk/glib/glib_ownership.h"
#include "platform/gtk/web_view/web_process_module.h"

namespace tesvine::platform::gtk {
namespace {

// The engine runs both helpers from these paths, fixed when it was built, not from PATH.
constexpr const char* kBubblewrap = "/usr/bin/bwrap";
constexpr const char* kBusProxy = "/usr/bin/xdg-dbus-proxy";

std::string firstLine(const char* text) {
  std::string line = text == nullptr ? std::string() : std::string(text);
  line = line.substr(0, line.find('\n'));
  return line.empty() ? std::string("no reason given") : line;
}

// Why web processes cannot be sandboxed here, or nothing when they can. bubblewrap is asked
// for the namespaces the engine asks it for around a program that does nothing; run by a
// user other than root it needs a user namespace for them, as it does for the engine, so a
// kernel or container that refuses those fails here the same way.
std::optional<std::string> whySandboxIsUnavailable() {
  if (!g_file_test(kBubblewrap, G_FILE_TEST_IS_EXECUTABLE)) {
    return std::string(kBubblewrap) + " is missing (package bubblewrap)";
  }
  if (!g_file_test(kBusProxy, G_FILE_TEST_IS_EXECUTABLE)) {
    return std::string(kBusProxy) + " is missing (package xdg-dbus-proxy)";
  }
  const char* arguments[] = {kBubblewrap,
                             "--unshare-pid",
                             "--unshare-ipc",
                             "--unshare-uts",
                             "--unshare-net",
                             "--ro-bind",
                             "/",
                             "/",
                             "--proc",
                             "/proc",
                             "--dev",
                             "/dev",
                             "true",
                             nullptr};
  gint status = 0;
  char* written = nullptr;
  GError* raised = nullptr;
  const bool ran = g_spawn_sync(
      nullptr, const_cast<char**>(arguments), nullptr,
      static_cast<GSpawnFlags>(G_SPAWN_STDIN_FROM_DEV_NULL | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
      nullptr, nullptr, &written, &status, &raised);
  GOwned<char> errors(written);
  GOwned<GError> failure(raised);
  if (!ran) return std::string("bubblewrap did not start: ") + failure->message;
  if (!g_spawn_check_wait_status(status, nullptr)) {
    return "bubblewrap cannot make the namespaces the sandbox needs (user namespaces may be "
           "turned off): " +
           firstLine(errors.get());
  }
  return std::nullopt;
}

// The answer, asked for once per process on a thread of its own: running bubblewrap takes
// some milliseconds, which the toolkit's start and the first window cover.
std::shared_future<std::optional<std::string>>& sandboxProbe() {
  static auto* probe = new std::shared_future<std::optional<std::string>>(
      std::async(std::launch::async, whySandboxIsUnavailable).share());
  return *probe;
}

}  // namespace

void startSandboxProbe() {
  sandboxProbe();
}

bool webProcessSandboxAvailable() {
  static const bool available = [] {
    const std::optional<std::string> reason = sandboxProbe().get();
    if (reason) {
      std::fprintf(stderr, "tesvine: web processes run without the engine's sandbox: %s\n",
                   reason->c_str());
      std::fflush(stderr);
    }
    return !reason;
  }();
  return available;
}

void containWebProcesses(WebKitWebContext* context) {
  if (context == nullptr || !webProcessSandboxAvailable()) return;
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  // The sandbox holds the system's folders; a module elsewhere (a build tree, another
  // prefix) loads only if its folder is in it too. The engine binds the folder of web-process
  // modules itself (2.50 does), but its API promises nothing of the kind, so the folder is
  // named here as well, before the context's first web process as the engine requires.
  if (const std::optional<std::string>& folder = webProcessModuleFolder()) {
    webkit_web_context_add_path_to_sandbox(context, folder->c_str(), TRUE);
  }
}

}  // namespace tesvine::platform::gtk
