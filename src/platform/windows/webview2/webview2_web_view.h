#pragma once
// The seam's web view on WebView2: a container child window of the host window holding a
// controller, with the host's settings, start scripts, custom-scheme filters and handlers.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/native_web_view.h"
#include "platform/windows/webview2/sdk.h"
#include "platform/windows/webview2/web_context_store.h"
#include "support/result.h"

namespace tesvine::platform::windows::webview2 {

struct WebViewHost {
  EventLoop& loop;
  WebContextStore& contexts;
  // Runs one of the core's handlers. The backend decides what a failure raised in it does
  // (a failure on the main thread ends the process); by default the handler just runs.
  std::function<void(const std::function<void()>&)> guard;
};

class WebView2WebView final : public NativeWebView {
 public:
  // Main thread only. Waits for the environment, the controller and each start script,
  // handling window messages meanwhile.
  static Result<std::unique_ptr<WebView2WebView>> create(WebViewHost host, HWND parent,
                                                         const WebViewDescription& description,
                                                         WebViewEvents events);
  ~WebView2WebView() override;
  WebView2WebView(const WebView2WebView&) = delete;
  WebView2WebView& operator=(const WebView2WebView&) = delete;

  void evaluate(const std::string& script, const std::string& documentUrl) override;
  std::string url() const override;
  PhysicalPosition position() const override;
  PhysicalSize size() const override;

  HWND container() const { return container_; }

  // The script every document gets first: `window.ipc`, whose postMessage hands a text to
  // the runtime's message channel.
  static const char* messagePrimitiveScript();

 private:
  WebView2WebView(WebViewHost host, const WebViewDescription& description, WebViewEvents events);

  Status makeContainer(HWND parent, bool visible);
  Status makeController();
  void applySettings(const WebViewSettings& settings);
  Status addStartScripts(const std::vector<StartScript>& scripts);
  Status installHandlers();
  void followParent(HWND parent);

  void onResourceRequested(ICoreWebView2WebResourceRequestedEventArgs* args);
  // `topDocument`: from the web view's own handler, not a frame's.
  void onMessage(ICoreWebView2WebMessageReceivedEventArgs* args, bool topDocument);
  void onFrameCreated(ICoreWebView2FrameCreatedEventArgs* args);
  void onNavigationStarting(ICoreWebView2NavigationStartingEventArgs* args);
  void onClosedByPage();
  void run(const std::function<void()>& handler);
  void fitToContainer();
  void close();

  static LRESULT CALLBACK containerProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam);
  static LRESULT CALLBACK parentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR data);

  WebViewHost host_;
  WebViewEvents events_;
  std::string label_;
  std::optional<std::filesystem::path> profile_;
  std::vector<std::string> schemes_;
  std::string protocol_;
  std::size_t maxIncomingBytes_ = 0;
  bool holdsContext_ = false;

  HWND parent_ = nullptr;
  HWND container_ = nullptr;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;

  struct Subscription {
    std::function<void()> remove;
  };
  std::vector<Subscription> subscriptions_;
};

}  // namespace tesvine::platform::windows::webview2
