#pragma once

#include <memory>
#include <optional>
#include <thread>

#include "platform/platform.h"
#include "platform/windows/web_view_engine.h"
#include "platform/windows/win32_event_loop.h"
#include "platform/windows/win32_menus.h"
#include "platform/windows/win32_screens.h"

namespace tesvine::platform::windows {

// The Win32 backend. Touches the window system only from openEventLoop() on, so a start-up
// that fails before makes no window.
class Win32Platform final : public Platform {
 public:
  // `engine` makes the web views; null when this build has none, which then behaves as a
  // machine without the engine's runtime.
  explicit Win32Platform(std::unique_ptr<WebViewEngine> engine);
  ~Win32Platform() override;

  Status openEventLoop() override;
  Win32EventLoop& eventLoop() override;
  Win32Screens& screens() override { return screens_; }
  OperatingSystem& operatingSystem() override { return systemOperatingSystem(); }
  Win32Menus* menus() override { return &menus_; }
  std::string osName() const override { return "windows"; }
  SchemeUrlStyle schemeUrlStyle() const override { return SchemeUrlStyle::LocalhostSubdomain; }
  std::optional<std::filesystem::path> localDataDirectory() const override;
  Status useFixedWebViewRuntime(const std::filesystem::path& folder) override;

  Result<std::unique_ptr<NativeWindow>> createWindow(const WindowDescription& description,
                                                     WindowEvents events) override;
  Result<std::unique_ptr<NativeWebView>> createWebView(NativeWindow& window,
                                                       const WebViewDescription& description,
                                                       WebViewEvents events) override;

  // What start-up found when the loop was made.
  bool runtimeInstalled() const { return runtimeInstalled_; }

 private:
  const std::thread::id mainThread_;
  std::unique_ptr<WebViewEngine> engine_;
  std::unique_ptr<Win32EventLoop> loop_;
  Win32Screens screens_;
  Win32Menus menus_;
  bool runtimeInstalled_ = false;
  bool oleStarted_ = false;
};

// The error a web view creation ends with when the runtime is missing.
inline constexpr const char* kMissingRuntimeError =
    "runtime error: Could not find the webview runtime, make sure it is installed";

}  // namespace tesvine::platform::windows
