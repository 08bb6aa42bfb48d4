#pragma once
// The handlers a window and its web view hand to the platform. Each holds AppCore weakly
// and turns an escaping failure into the fatal main-thread failure.

#include <memory>
#include <string>

#include "platform/native_web_view.h"
#include "platform/native_window.h"

namespace tesvine {
class AppCore;
}

namespace tesvine::window {

platform::WindowEvents makeWindowEvents(const std::shared_ptr<AppCore>& core,
                                        const std::string& windowLabel);

platform::WebViewEvents makeWebViewEvents(const std::shared_ptr<AppCore>& core,
                                          const std::string& webviewLabel,
                                          const std::string& windowOrigin);

// Whether a close request may close the window: not while a page holds it open with a
// close-request listener scoped to it. The request is emitted either way.
bool allowWindowClose(AppCore& core, const std::string& windowLabel);

// The window is going: what the host kept for its web views' documents goes first.
void forgetWindowDocuments(AppCore& core, const std::string& windowLabel);

}  // namespace tesvine::window
