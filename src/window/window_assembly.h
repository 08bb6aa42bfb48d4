#pragma once
// Making a window and its web view from a window record and registering both.

#include <string>
#include <vector>

#include "context/window_settings.h"
#include "support/result.h"

namespace tesvine {
class AppCore;
}

namespace tesvine::window {

// Main thread only. The web view takes the window's label. On failure nothing stays
// registered under the label and no native window is left.
Status createWindowWithWebView(AppCore& core, const WindowSettings& settings,
                               std::vector<std::string> webviewScripts = {});

}  // namespace tesvine::window
