#pragma once

#include <memory>

#include "platform/gtk/gtk_event_loop.h"
#include "platform/gtk/gtk_native_menus.h"
#include "platform/gtk/gtk_screens.h"
#include "platform/gtk/system_theme.h"
#include "platform/gtk/web_context_store.h"
#include "platform/platform.h"

namespace tesvine::platform::gtk {

// The Linux desktop: GTK 3 windows with WebKitGTK web views on the GLib main loop.
class GtkPlatform final : public Platform {
 public:
  // Initialises GTK on the calling thread, which becomes the main thread. Null when no
  // display can be opened.
  static std::unique_ptr<GtkPlatform> create();
  ~GtkPlatform() override;

  EventLoop& eventLoop() override { return loop_; }
  Screens& screens() override { return screens_; }
  OperatingSystem& operatingSystem() override { return systemOperatingSystem(); }
  NativeMenus* menus() override { return &menus_; }
  std::string osName() const override { return "linux"; }
  SchemeUrlStyle schemeUrlStyle() const override { return SchemeUrlStyle::SchemeLocalhost; }
  std::optional<std::filesystem::path> localDataDirectory() const override;
  // WebKitGTK is a system library: there is no runtime folder to point it at.
  Status useFixedWebViewRuntime(const std::filesystem::path&) override { return okStatus(); }

  Result<std::unique_ptr<NativeWindow>> createWindow(const WindowDescription& description,
                                                     WindowEvents events) override;
  Result<std::unique_ptr<NativeWebView>> createWebView(NativeWindow& window,
                                                       const WebViewDescription& description,
                                                       WebViewEvents events) override;

 private:
  GtkPlatform() = default;

  GtkEventLoop loop_;
  SystemTheme theme_;
  GtkScreens screens_{loop_, theme_};
  WebContextStore contexts_;
  GtkNativeMenus menus_;
};

}  // namespace tesvine::platform::gtk
