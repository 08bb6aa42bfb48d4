#pragma once
// WebView2 as the Win32 backend's web engine.

#include <memory>

#include "platform/windows/page_failure_dialog.h"
#include "platform/windows/web_view_engine.h"
#include "platform/windows/webview2/webview2_runtime.h"

namespace tesvine::platform::windows::webview2 {

// The shipped executable passes installedRuntime(); tests pass a recording runtime, and may
// answer the dialogs about a failing page themselves (null: the task dialogs).
std::unique_ptr<WebViewEngine> makeWebView2Engine(std::unique_ptr<WebView2Runtime> runtime,
                                                  std::shared_ptr<PageFailureDialogs> dialogs = {});

}  // namespace tesvine::platform::windows::webview2
