#pragma once
// Waiting for WebView2's asynchronous creation steps on the main thread: the runtime
// answers through the thread's message queue, so the wait handles window messages.

#include <functional>

namespace tesvine::platform::windows::webview2 {

// Handles messages until `done` holds. Returns false when the thread was asked to quit
// first; the quit request is posted again for the event loop.
bool pumpUntil(const std::function<bool()>& done);

}  // namespace tesvine::platform::windows::webview2
