/*
 * Builds web views for Win32 windows on top of WebView2 and binds each to its host. The engine
 * owns the runtime and the store of shared environments; for a new web view it bundles these with
 * the event loop's callbacks, waits for creation, then puts a drop target on the container window.
 * The result forwards calls to the web view. Web views release their place in the store when they
 * close, so the engine and the loop must outlive them.
 */
#include "platform/windows/webview2/webview2_engine.h"

#include <utility>

#include "platform/windows/file_drop_target.h"
#include "platform/windows/webview2/utf16.h"
#include "platform/windows/webview2/web_context_store.h"
#include "platform/windows/webview2/webview2_web_view.h"

namespace tesvine::platform::windows::webview2 {
namespace {

// The web view together with the drop target that keeps dropped files away from the page.
class DroppingWebView final : public NativeWebView {
 public:
  DroppingWebView(std::unique_ptr<WebView2WebView> web, std::unique_ptr<FileDrops> drops)
      : web_(std::move(web)), drops_(std::move(drops)) {}
  ~DroppingWebView() override {
    drops_.reset();  // revoked while the windows it sits on still exist
    web_.reset();
  }
  // Once the page has closed itself this does nothing, and the getters below return default
  // values.
  void evaluate(const std::string& script, const std::string& documentUrl) override {
    web_->evaluate(script, documentUrl);
  }
  std::string url() const override { return web_->url(); }
  PhysicalPosition position() const override { return web_->position(); }
  PhysicalSize size() const override { return web_->size(); }

 private:
  std::unique_ptr<WebView2WebView> web_;
  std::unique_ptr<FileDrops> drops_;
};

class WebView2Engine final : public WebViewEngine {
 public:
  WebView2Engine(std::unique_ptr<WebView2Runtime> runtime,
                 std::shared_ptr<PageFailureDialogs> dialogs)
      : runtime_(std::move(runtime)),
        contexts_(*runtime_),
        dialogs_(dialogs ? std::move(dialogs) : makeTaskDialogs()) {}

  // Qualified, since the bare name would find this member instead of the free function.
  bool runtimeAvailable() override { return webview2::runtimeAvailable(*runtime_); }

  Result<std::unique_ptr<NativeWebView>> createWebView(Win32EventLoop& loop,
                                                       Win32NativeWindow& window,
                                                       const WebViewDescription& description,
                                                       WebViewEvents events) override {
    // Copied first: `events` is moved into the web view before the drop target is made.
    auto drag = events.drag;
    WebViewHost host{loop,
                     contexts_,
                     [&loop](const std::function<void()>& handler) { loop.guard(handler); },
                     dialogs_,
                     toUtf16(window.applicationName()),
                     [&loop](MSG& message) { return loop.offerToAccelerators(message); }};
    // Names the app in the dialogs about a failing page.
    if (host.productName.empty()) host.productName = toUtf16(window.title());
    // Handles window messages while it waits, so other handlers may run before it returns.
    auto made =
        WebView2WebView::create(std::move(host), window.handle(), description, std::move(events));
    if (!made) return Error{made.error()};
    std::unique_ptr<WebView2WebView> web = std::move(*made);
    std::unique_ptr<FileDrops> drops;
    if (description.dragDropEnabled && web->container()) {
      // Without a drag handler the target is still made and its events are ignored.
      drops = std::make_unique<FileDrops>(web->container(), [drag, &loop](const DragEvent& event) {
        if (drag) loop.guard([&] { drag(event); });
      });
    }
    return std::unique_ptr<NativeWebView>(
        std::make_unique<DroppingWebView>(std::move(web), std::move(drops)));
  }

 private:
  // Declared before the store, which keeps a reference to it: made first, destroyed last.
  std::unique_ptr<WebView2Runtime> runtime_;
  WebContextStore contexts_;
  std::shared_ptr<PageFailureDialogs> dialogs_;
};

}  // namespace

// `runtime` must not be null, as the constructor dereferences it.
std::unique_ptr<WebViewEngine> makeWebView2Engine(std::unique_ptr<WebView2Runtime> runtime,
                                                  std::shared_ptr<PageFailureDialogs> dialogs) {
  return std::make_unique<WebView2Engine>(std::move(runtime), std::move(dialogs));
}

}  // namespace tesvine::platform::windows::webview2
