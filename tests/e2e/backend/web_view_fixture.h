#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backend_fixture.h"

namespace tesvine::platform::gtk::testing {

// One window holding one web view of the "tvtest" and "ipc" schemes, with no persistent
// profile.
class WebViewTest : public BackendTest {
 protected:
  static WindowDescription windowDescription() {
    WindowDescription window;
    window.label = "main";
    window.title = "backend test";
    window.innerSize = {480, 360};
    return window;
  }

  static WebViewDescription viewDescription(const std::string& path,
                                            std::vector<StartScript> scripts = {}) {
    WebViewDescription view;
    view.label = "main";
    view.url = pageUrl(path);
    view.customSchemes = {"tvtest", "ipc"};
    view.startScripts = std::move(scripts);
    view.settings.incognito = true;
    view.messageRelay = MessageRelay{
        .world = "backend-test",
        .handler = "ipc",
        // The page's window.ipc hands each value over as the event's detail.
        .pageScript =
            "Object.defineProperty(window, 'ipc', {value: Object.freeze({postMessage: "
            "(v) => document.dispatchEvent(new CustomEvent('backend-relay', "
            "{detail: v}))})})",
        .worldScript =
            "window.addEventListener('backend-relay', (e) => "
            "window.webkit.messageHandlers.ipc.postMessage(typeof e.detail === 'string' ? "
            "location.origin + '\\n' + e.detail : e.detail), true)",
        .replyHandler = "",
        .directCall = "",
        .invokeKey = "",
    };
    return view;
  }

  // Makes the window and its web view; fails the test when either cannot be made.
  void open(const WebViewDescription& description, WebViewEvents events) {
    auto window = platform_->createWindow(windowDescription(), {});
    ASSERT_TRUE(window) << window.error();
    window_ = std::move(*window);
    auto view = platform_->createWebView(*window_, description, std::move(events));
    ASSERT_TRUE(view) << view.error();
    view_ = std::move(*view);
  }

  void TearDown() override {
    view_.reset();
    window_.reset();
  }

  std::unique_ptr<NativeWindow> window_;
  std::unique_ptr<NativeWebView> view_;
};

}  // namespace tesvine::platform::gtk::testing
