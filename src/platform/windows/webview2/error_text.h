#pragma once

#include <string>

#include "platform/windows/webview2/sdk.h"

namespace tesvine::platform::windows::webview2 {

// "failed to create webview: WebView2 error: " and the system's text for `code`.
std::string creationError(HRESULT code);

}  // namespace tesvine::platform::windows::webview2
