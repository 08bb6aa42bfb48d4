#pragma once
// A web engine for the Win32 backend that shows no page: its web views record what the core
// asks of them (start scripts, evaluated scripts), and the test plays the page by sending
// requests through the events the core handed the web view, as an engine delivers them.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows/web_view_engine.h"

namespace tesvine::platform::windows::testing {

class RecordingEngine;

class RecordingWebView final : public NativeWebView {
 public:
  RecordingWebView(RecordingEngine& engine, HWND parent, WebViewDescription description,
                   WebViewEvents events)
      : engine_(engine),
        parent_(parent),
        description(std::move(description)),
        events(std::move(events)) {}
  ~RecordingWebView() override;

  void evaluate(const std::string& script, const std::string&) override {
    evaluated.push_back(script);
  }
  std::string url() const override { return description.url; }
  PhysicalPosition position() const override { return {0, 0}; }
  PhysicalSize size() const override {
    RECT client{};
    GetClientRect(parent_, &client);
    return {static_cast<std::uint32_t>(client.right), static_cast<std::uint32_t>(client.bottom)};
  }

  // Where the web view sits.
  HWND parent() const { return parent_; }

 private:
  RecordingEngine& engine_;
  HWND parent_;

 public:
  const WebViewDescription description;
  const WebViewEvents events;
  std::vector<std::string> evaluated;
};

class RecordingEngine final : public WebViewEngine {
 public:
  bool runtimeAvailable() override { return true; }

  // As an engine does once the first document is in: the load starts, the document commits
  // and the load finishes, each reported from the loop. Then `onReady` runs, once.
  Result<std::unique_ptr<NativeWebView>> createWebView(Win32EventLoop& loop,
                                                       Win32NativeWindow& window,
                                                       const WebViewDescription& description,
                                                       WebViewEvents events) override {
    auto view =
        std::make_unique<RecordingWebView>(*this, window.handle(), description, std::move(events));
    views_.push_back(view.get());
    RecordingWebView* made = view.get();
    loop.post([this, made] {
      if (!isLive(made)) return;
      const WebViewEvents& events = made->events;
      if (events.pageLoad) events.pageLoad(PageLoad::Started, made->url());
      if (events.documentCommitted) events.documentCommitted(made->url());
      if (events.pageLoad) events.pageLoad(PageLoad::Finished, made->url());
      if (onReady) std::exchange(onReady, nullptr)(*made);
    });
    return std::unique_ptr<NativeWebView>(std::move(view));
  }

  // The web views that exist, in creation order.
  const std::vector<RecordingWebView*>& views() const { return views_; }
  bool isLive(const RecordingWebView* view) const {
    for (const RecordingWebView* live : views_) {
      if (live == view) return true;
    }
    return false;
  }
  void forget(const RecordingWebView* view) { std::erase(views_, view); }

  std::function<void(RecordingWebView&)> onReady;

 private:
  std::vector<RecordingWebView*> views_;
};

inline RecordingWebView::~RecordingWebView() {
  engine_.forget(this);
}

}  // namespace tesvine::platform::windows::testing
