#pragma once
// The seam's web view on WebView2: a container child window of the host window holding a
// controller, with the host's settings, start scripts, custom-scheme filters and handlers.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/crash_loop_guard.h"
#include "platform/event_loop.h"
#include "platform/native_web_view.h"
#include "platform/windows/page_failure_dialog.h"
#include "platform/windows/webview2/environment_options.h"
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
  // What the user is asked when the page stops (null: the task dialogs), and the name the
  // dialogs give the application.
  std::shared_ptr<PageFailureDialogs> dialogs;
  std::wstring productName;
  // Offered the key-downs the page's input windows take, as the message loop offers its own
  // messages to the menus' shortcuts; true when a shortcut took the key. Null: none.
  std::function<bool(MSG&)> accelerators;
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
  void forgetFrame(std::uint64_t id);
  void removeSubscriptions();
  void onNavigationStarting(ICoreWebView2NavigationStartingEventArgs* args);
  void onClosedByPage();
  void onAcceleratorKey(ICoreWebView2AcceleratorKeyPressedEventArgs* args);
  void onProcessFailed(ICoreWebView2ProcessFailedEventArgs* args);
  void onUnresponsive();
  void onResponsive();
  // The top document went with its process: the core forgets it, and the page is brought
  // back (`renew`: with a new environment and controller) unless it keeps failing.
  void onDocumentLost(bool renew);
  void bringBack(bool renew);
  // A new environment and controller in the same container, set up as at creation.
  Status remake();
  void dropController();
  void askNotResponding(PageFailure failure);
  void askStopped(bool renew);
  // The user's answer; nothing when this web view went while the dialog was up.
  std::optional<PageFailureAnswer> askUser(PageFailure failure);
  void dismissNotResponding();
  void navigateBack();
  void later(std::function<void()> task);
  void run(const std::function<void()>& handler);
  // The container over the parent's whole client area; the controller over the container's.
  void fillParent();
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
  // What a new controller is made with when the browser process ended.
  EnvironmentSettings environmentSettings_;
  WebViewSettings settings_;
  std::vector<StartScript> startScripts_;
  bool visible_ = true;
  std::vector<std::string> schemes_;
  std::string protocol_;
  std::size_t maxIncomingBytes_ = 0;
  bool hostTakesDrops_ = true;  // dropped files are the host's, never the page's
  bool holdsContext_ = false;

  HWND parent_ = nullptr;
  HWND container_ = nullptr;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;

  // The top document's URL as it committed: what a lost page is brought back to.
  std::string committedUrl_;
  CrashLoopGuard crashes_;
  bool unresponsive_ = false;          // the runtime said so, and no sign of life came since
  bool probing_ = false;               // a script waits to tell when the page runs again
  bool waitedOut_ = false;             // the user chose to wait while nobody asked to close
  bool closeAsked_ = false;            // a close request reached the core since the page came
  bool lost_ = false;                  // the document went, the page is not back yet
  std::optional<PageFailure> asking_;  // the dialog up, or about to be
  // Ends with this object: a task or a wait outliving it checks it before touching it.
  std::shared_ptr<char> life_ = std::make_shared<char>();

  struct Subscription {
    std::function<void()> remove;
  };
  std::vector<Subscription> subscriptions_;
  // A child frame's, by the frame, until the runtime says the frame is gone.
  std::map<std::uint64_t, std::vector<Subscription>> frameSubscriptions_;
  std::uint64_t lastFrame_ = 0;
};

}  // namespace tesvine::platform::windows::webview2
