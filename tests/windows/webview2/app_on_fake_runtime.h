#pragma once
// What the tests that run the whole application on the Win32 backend, its web view the
// WebView2 binding's on the recording runtime, share: the running application, its loop,
// the page, and calls of the page through the call endpoint.

#include <windows.h>
// After windows.h.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "context/page_contract.h"
#include "fake_runtime.h"
#include "host/app_core.h"
#include "platform/windows/win32_platform.h"

namespace tesvine::platform::windows::webview2 {

class AppOnFakeRuntime : public ::testing::Test {
 protected:
  ~AppOnFakeRuntime() override {
    core_.reset();
    platform_.reset();
  }

  Win32EventLoop& loop() { return platform_->eventLoop(); }
  fake::FakeWebView& page() { return *runtime_->webview(); }
  fake::Recording& recording() { return runtime_->recording(); }

  // Lets the loop run until `done` holds. The bound only turns a lost answer into a failure
  // instead of a hang.
  bool pumpUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 1500 && !done(); ++round) {
      loop().pumpPending();
      if (done()) break;
      MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    return done();
  }
  // Runs what is queued now (and what that queues) without waiting for anything.
  void settle() {
    for (int round = 0; round < 20; ++round) loop().pumpPending();
  }

  std::string origin() {
    const std::string url = page().source();
    return url.substr(0, url.find('/', url.find("//") + 2));
  }

  // A call of the page over the call endpoint, answered through the loop.
  nlohmann::json call(const std::string& command, const nlohmann::json& body) {
    std::string encoded;
    for (char c : command) {
      if (c == ':') {
        encoded += "%3A";
      } else if (c == '|') {
        encoded += "%7C";
      } else {
        encoded += c;
      }
    }
    auto exchange = page().request("POST", "http://ipc.localhost/" + encoded,
                                   {{"Content-Type", "application/json"},
                                    {std::string(contract::kInvokeKeyHeader), core_->invokeKey()},
                                    {"Origin", origin()},
                                    {std::string(contract::kCallbackHeader), "1"},
                                    {std::string(contract::kErrorHeader), "2"}},
                                   body.dump());
    if (!exchange || !pumpUntil([&] { return exchange->completed; })) {
      ADD_FAILURE() << command << " was never answered";
      return nullptr;
    }
    EXPECT_NE(exchange->headers.find("Tesvine-Response: ok"), std::string::npos)
        << command << ": " << exchange->body;
    return nlohmann::json::parse(exchange->body, nullptr, false);
  }

  std::unique_ptr<Win32Platform> platform_;
  fake::FakeRuntime* runtime_ = nullptr;
  std::shared_ptr<AppCore> core_;
  HWND window_ = nullptr;
  bool started_ = false;
};

}  // namespace tesvine::platform::windows::webview2
