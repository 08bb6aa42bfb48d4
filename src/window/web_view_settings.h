#pragma once
// The engine settings a window record asks for.

#include "context/window_settings.h"
#include "platform/native_web_view.h"

namespace tesvine::window {

// Developer tools stay off in every build. A background colour is either opaque or fully
// transparent; `transparent` makes it fully transparent.
platform::WebViewSettings webViewSettingsFor(const WindowSettings& settings);

}  // namespace tesvine::window
