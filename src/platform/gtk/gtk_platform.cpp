#include "platform/gtk/gtk_platform.h"

#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/gtk/create_platform.h"
#include "platform/gtk/gtk_native_web_view.h"
#include "platform/gtk/gtk_native_window.h"

namespace tesvine::platform::gtk {

std::unique_ptr<GtkPlatform> GtkPlatform::create() {
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  return std::unique_ptr<GtkPlatform>(new GtkPlatform());
}

GtkPlatform::~GtkPlatform() = default;

std::unique_ptr<Platform> createGtkPlatform() {
  return GtkPlatform::create();
}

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
  auto window = GtkNativeWindow::create(loop_, theme_, description, std::move(events));
  if (!window) return Error{window.error()};
  return std::unique_ptr<NativeWindow>(std::move(*window));
}

Result<std::unique_ptr<NativeWebView>> GtkPlatform::createWebView(
    NativeWindow& window, const WebViewDescription& description, WebViewEvents events) {
  auto* gtkWindow = dynamic_cast<GtkNativeWindow*>(&window);
  if (!gtkWindow) return Error{"failed to create webview: the window is not a GTK window"};
  auto view =
      GtkNativeWebView::create(loop_, contexts_, *gtkWindow, description, std::move(events));
  if (!view) return Error{view.error()};
  return std::unique_ptr<NativeWebView>(std::move(*view));
}

}  // namespace tesvine::platform::gtk
