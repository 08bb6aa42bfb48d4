#pragma once
// The seam between the portable core and a window-system backend.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/event_loop.h"
#include "platform/native_menu.h"
#include "platform/native_web_view.h"
#include "platform/native_window.h"
#include "platform/operating_system.h"
#include "platform/screens.h"
#include "support/result.h"

namespace tesvine::platform {

// How a page reaches a custom scheme S of the host.
enum class SchemeUrlStyle {
  LocalhostSubdomain,  // http://S.localhost/<path> (or https)
  SchemeLocalhost,     // S://localhost/<path>
};

// Text of the failure when the event loop is opened on another thread than the main one.
inline constexpr const char* kEventLoopOffMainThread =
    "the event loop can only be created on the main thread";

class Platform {
 public:
  virtual ~Platform() = default;

  // Starts the window system and makes the event loop on the calling thread, which must be
  // the thread that made the platform. Start-up calls it once, after the application context
  // exists: a start-up that fails before never touches the window system. eventLoop(),
  // screens() and the creation calls are valid only after it succeeded.
  virtual Status openEventLoop() = 0;

  virtual EventLoop& eventLoop() = 0;
  virtual Screens& screens() = 0;
  // Usable at any time: start-up needs it before the event loop exists.
  virtual OperatingSystem& operatingSystem() = 0;
  // Null when the backend shows no menus.
  virtual NativeMenus* menus() { return nullptr; }

  // Name the page scripts are rendered with ("linux", "windows").
  virtual std::string osName() const = 0;
  virtual SchemeUrlStyle schemeUrlStyle() const = 0;
  // The user's local application-data folder; the profile folder goes below it.
  virtual std::optional<std::filesystem::path> localDataDirectory() const = 0;

  // Start-up asks for the web-view runtime shipped in `folder` instead of the installed one,
  // before any web view exists. A backend whose engine is a system library has nothing to
  // point at and accepts.
  virtual Status useFixedWebViewRuntime(const std::filesystem::path& folder) = 0;

  // Main thread only.
  virtual Result<std::unique_ptr<NativeWindow>> createWindow(const WindowDescription& description,
                                                             WindowEvents events) = 0;
  virtual Result<std::unique_ptr<NativeWebView>> createWebView(
      NativeWindow& window, const WebViewDescription& description, WebViewEvents events) = 0;
};

}  // namespace tesvine::platform
