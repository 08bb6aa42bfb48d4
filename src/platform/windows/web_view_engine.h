#pragma once
// Where a web engine plugs into the Win32 backend. The backend makes windows; an engine makes
// the web view inside one. Without an engine (or without its runtime on the machine) the
// backend takes the missing-runtime path: the dialog, then the creation fails.

#include <memory>

#include "platform/native_web_view.h"
#include "platform/windows/win32_event_loop.h"
#include "platform/windows/win32_native_window.h"
#include "support/result.h"

namespace tesvine::platform::windows {

class WebViewEngine {
 public:
  virtual ~WebViewEngine() = default;

  // Asked once, while the event loop is made: whether the engine's runtime is installed.
  // A missing runtime is reported later, when the first web view is asked for.
  virtual bool runtimeAvailable() = 0;

  // Main thread. Makes the web view filling `window`'s client area. Drops of files are the
  // engine's to route through FileDrops (file_drop_target.h) when the description asks.
  virtual Result<std::unique_ptr<NativeWebView>> createWebView(
      Win32EventLoop& loop, Win32NativeWindow& window, const WebViewDescription& description,
      WebViewEvents events) = 0;
};

}  // namespace tesvine::platform::windows
