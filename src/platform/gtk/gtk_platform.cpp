/*
 * Brings up GTK in two steps. Construction records the calling thread, and openEventLoop() then
 * initialises the toolkit and builds the Session that holds the loop, theme, screens and web
 * contexts. Window and web view creation go through session(), so they need a successful
 * openEventLoop() first, or the process aborts. Automation details may arrive before or after that
 * step: they are kept aside and handed to the web contexts once these exist.
 */
#include "platform/gtk/gtk_platform.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gtk/create_platform.h"
#include "platform/gtk/development/development_aids.h"
#include "platform/gtk/web_view/driving_variables.h"
#include "platform/gtk/web_view/gtk_native_web_view.h"
#include "platform/gtk/web_view/web_process_sandbox.h"
#include "platform/gtk/window/display_loss.h"
#include "platform/gtk/window/gtk_native_window.h"

namespace tesvine::platform::gtk {

GtkPlatform::GtkPlatform() : mainThread_(std::this_thread::get_id()) {}

// The reason for a failure is dropped here; a caller that wants the message takes
// createGtkPlatform() and calls openEventLoop() itself.
std::unique_ptr<GtkPlatform> GtkPlatform::create() {
  auto platform = std::make_unique<GtkPlatform>();
  if (!platform->openEventLoop()) return nullptr;
  return platform;
}

GtkPlatform::~GtkPlatform() = default;

std::unique_ptr<Platform> createGtkPlatform() {
  return std::make_unique<GtkPlatform>();
}

// A second call after success does nothing, while a failed one leaves session_ null and can be
// tried again.
Status GtkPlatform::openEventLoop() {
  if (session_) return okStatus();
  if (std::this_thread::get_id() != mainThread_) return Error{kEventLoopOffMainThread};
  // Its answer is needed only once the first web view's context is made.
  startSandboxProbe();
  // Unlike gtk_init(), this returns on failure instead of ending the process, so the caller gets
  // an Error.
  if (!gtk_init_check(nullptr, nullptr)) {
    return Error{"cannot open a display: the shell needs a graphical session"};
  }
  endProcessWhenTheDisplayIsLost();
  session_ = std::make_unique<Session>();
  // Details given before the loop was opened reach the contexts here.
  if (automation_) session_->contexts.allowAutomation(*automation_);
  return okStatus();
}

// The WebDriver service starts the program with the address it waits on in this variable;
// without it no driver is there to drive anything.
void GtkPlatform::allowAutomation(const AutomationDetails& details) {
  // A variable that is set but empty counts as no driver.
  const char* driver = std::getenv("WEBKIT_INSPECTOR_SERVER");
  if (driver == nullptr || *driver == '\0') return;
  automation_ = details;
  if (session_) session_->contexts.allowAutomation(details);
}

void GtkPlatform::refuseAutomation() {
  // Without this, details accepted earlier would still be handed over by a later openEventLoop().
  automation_.reset();
  const std::vector<std::string> removed = removeDrivingVariables();
  if (removed.empty()) return;
  std::string names;
  for (const std::string& name : removed) names += (names.empty() ? "" : ", ") + name;
  std::fprintf(stderr, "tesvine: this build cannot be driven from outside; ignored: %s\n",
               names.c_str());
  std::fflush(stderr);
}

GtkPlatform::Session& GtkPlatform::session() {
  if (!session_) {
    // A programming fault: the core asked for the loop before start-up opened it.
    std::fputs("tesvine: the GTK backend was used before its event loop was opened\n", stderr);
    std::abort();
  }
  return *session_;
}

// An empty or relative value fails the test for a leading slash: XDG_DATA_HOME=data is passed over
// and the home directory is tried. With no absolute home either, the result is nullopt.
std::optional<std::filesystem::path> GtkPlatform::localDataDirectory() const {
  // The XDG rule: an absolute $XDG_DATA_HOME, else ~/.local/share.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
    return std::filesystem::path(data);
  }
  const char* home = g_get_home_dir();  // $HOME, else the password database
  if (home && home[0] == '/') return std::filesystem::path(home) / ".local" / "share";
  return std::nullopt;
}

Result<std::unique_ptr<NativeWindow>> GtkPlatform::createWindow(
    const WindowDescription& description, WindowEvents events) {
  auto window =
      GtkNativeWindow::create(session().loop, session().theme, description, std::move(events));
  if (!window) return Error{window.error()};
  // The concrete pointer is moved out and converted, so ownership passes to the caller through the
  // interface type.
  return std::unique_ptr<NativeWindow>(std::move(*window));
}

Result<std::unique_ptr<NativeWebView>> GtkPlatform::createWebView(
    NativeWindow& window, const WebViewDescription& description, WebViewEvents events) {
  // A window of another backend gives null here and becomes an Error.
  auto* gtkWindow = dynamic_cast<GtkNativeWindow*>(&window);
  if (!gtkWindow) return Error{"failed to create webview: the window is not a GTK window"};
  auto view = GtkNativeWebView::create(session().loop, session().contexts, *gtkWindow, description,
                                       std::move(events));
  if (!view) return Error{view.error()};
  // Developer tools are on in the development flavour alone.
  if (description.settings.devtools && (*view)->view()) {
    const auto& relay = description.messageRelay;
    attachDevelopmentAids((*view)->view(), relay ? relay->invokeKey : std::string());
  }
  return std::unique_ptr<NativeWebView>(std::move(*view));
}

}  // namespace tesvine::platform::gtk
