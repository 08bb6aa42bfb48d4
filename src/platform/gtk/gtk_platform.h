#pragma once

#include <memory>
#include <optional>
#include <thread>

#include "platform/automation.h"
#include "platform/gtk/gtk_event_loop.h"
#include "platform/gtk/menus/gtk_native_menus.h"
#include "platform/gtk/web_view/web_context_store.h"
#include "platform/gtk/window/gtk_screens.h"
#include "platform/gtk/window/system_theme.h"
#include "platform/platform.h"

namespace tesvine::platform::gtk {

// The Linux desktop: GTK 3 windows with WebKitGTK web views on the GLib main loop.
class GtkPlatform final : public Platform, public AutomationSupport {
 public:
  // Makes the backend on the calling thread, which becomes the main thread; GTK is left
  // alone until openEventLoop().
  GtkPlatform();
  // Made and opened at once. Null when no display can be opened.
  static std::unique_ptr<GtkPlatform> create();
  ~GtkPlatform() override;

  // Initialises GTK and makes the loop; fails when no display can be opened.
  Status openEventLoop() override;
  EventLoop& eventLoop() override { return session().loop; }
  Screens& screens() override { return session().screens; }
  OperatingSystem& operatingSystem() override { return systemOperatingSystem(); }
  NativeMenus* menus() override { return &menus_; }
  std::string osName() const override { return "linux"; }
  SchemeUrlStyle schemeUrlStyle() const override { return SchemeUrlStyle::SchemeLocalhost; }
  std::optional<std::filesystem::path> localDataDirectory() const override;
  // WebKitGTK is a system library: there is no runtime folder to point it at.
  Status useFixedWebViewRuntime(const std::filesystem::path&) override { return okStatus(); }

  void allowAutomation(const AutomationDetails& details) override;
  // Removes the engine's driving variables (driving_variables.h) and names those it found on
  // stderr, so that whoever set one learns this build ignores it.
  void refuseAutomation() override;

  Result<std::unique_ptr<NativeWindow>> createWindow(const WindowDescription& description,
                                                     WindowEvents events) override;
  Result<std::unique_ptr<NativeWebView>> createWebView(NativeWindow& window,
                                                       const WebViewDescription& description,
                                                       WebViewEvents events) override;

 private:
  // What exists only once GTK is up.
  struct Session {
    GtkEventLoop loop;
    SystemTheme theme;
    GtkScreens screens{loop, theme};
    WebContextStore contexts;
  };
  Session& session();

  const std::thread::id mainThread_;
  std::unique_ptr<Session> session_;
  GtkNativeMenus menus_;
  std::optional<AutomationDetails> automation_;
};

}  // namespace tesvine::platform::gtk
