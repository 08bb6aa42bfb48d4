#pragma once
// A recording WebView2 runtime for tests. It stands where the loader stands (the
// WebView2Runtime seam), keeps every call the binding makes, and can act as the page:
// raise resource requests, post messages from the top document or a child frame, navigate
// and ask for new windows. Its completions arrive through the thread's message queue as a
// real runtime's do, unless a test asks for another order.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows/webview2/webview2_runtime.h"
#include "webview2_stubs.h"

namespace tesvine::platform::windows::webview2::fake {

// How a creation step's completion reaches the binding.
enum class Delivery {
  Posted,     // later, from the message queue (what a runtime does)
  Immediate,  // inside the call, before it returns
  Twice,      // posted, then once more
  Held,       // kept until the test releases it
};

struct StepPlan {
  Delivery delivery = Delivery::Posted;
  HRESULT result = S_OK;
  bool nullObject = false;  // completes with `result` but no object
};

struct CreationPlan {
  StepPlan environment;
  StepPlan controller;
  StepPlan scripts;
  // Runs when a completion is held (to post a quit request, say).
  std::function<void()> onHeld;
  // Runs after the controller was asked for, before its completion (to destroy the host
  // window, say).
  std::function<void(HWND container)> whileControllerPending;
  // A Navigate of the binding loads its document (started, committed, finished, from the
  // message queue) as a runtime does; otherwise only the page's own navigations load.
  bool loadsOnNavigate = false;
  // The web views answer for ICoreWebView2_22 (filters that name their request sources), as
  // current runtimes do; otherwise, as an older runtime, only for those up to the fourth.
  bool offersRequestSourceKinds = true;
};

// The answer the binding gave to one resource request.
struct ResourceExchange {
  bool deferred = false;
  bool completed = false;  // the deferral was completed
  bool answered = false;   // a response was put
  int status = 0;
  std::string headers;  // as handed to CreateWebResourceResponse
  std::string body;
};

struct Recording {
  // Every call of the binding, in order, as "Interface.method(arguments)".
  std::vector<std::string> calls;
  std::vector<std::string> scripts;      // AddScriptToExecuteOnDocumentCreated, in order
  std::vector<std::string> filters;      // AddWebResourceRequestedFilter URIs, in order
  std::vector<std::string> navigations;  // Navigate of a web view the runtime has not closed
  int reloads = 0;
  std::vector<std::string> evaluated;
  std::optional<std::wstring> userDataFolder;
  std::wstring browserArguments;
  std::wstring language;
  std::wstring targetVersion;
  int environmentsCreated = 0;
  int controllersCreated = 0;
  int controllersClosed = 0;
  // Drags that reached a drop target of the runtime's input windows: the page's.
  int pageDrags = 0;

  bool called(const std::string& call) const;
};

class FakeWebView;

class FakeRuntime final : public WebView2Runtime {
 public:
  FakeRuntime();
  ~FakeRuntime() override;
  FakeRuntime(const FakeRuntime&) = delete;
  FakeRuntime& operator=(const FakeRuntime&) = delete;

  HRESULT availableBrowserVersion(std::wstring& version) override;
  HRESULT createEnvironment(
      const wchar_t* userDataFolder, ICoreWebView2EnvironmentOptions* options,
      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed) override;

  void setInstalledVersion(std::optional<std::wstring> version) { version_ = std::move(version); }
  CreationPlan& plan() { return plan_; }
  Recording& recording() { return recording_; }

  // Runs `task` from the message queue, as the runtime's own callbacks arrive.
  void post(std::function<void()> task);
  // Handles the queued messages (completions among them) until none is left.
  void drain();
  // Delivers the held completions now, in the order they were held.
  void releaseHeld();
  std::size_t heldCount() const { return held_.size(); }

  // The web view made last; null before any.
  FakeWebView* webview() const;
  // Told of each document a Navigate of the binding loaded (plan().loadsOnNavigate).
  std::function<void(const std::string& url)> onLoaded;

  // Used by the fake objects.
  void deliver(const StepPlan& step, std::function<void()> completion);
  void addWebView(FakeWebView* webview) { webviews_.push_back(webview); }
  void forgetWebView(FakeWebView* webview);

 private:
  static LRESULT CALLBACK queueProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND queue_ = nullptr;
  std::optional<std::wstring> version_ = std::wstring(L"120.0.2210.91");
  CreationPlan plan_;
  Recording recording_;
  std::deque<std::function<void()>> held_;
  std::vector<FakeWebView*> webviews_;
};

// What a page does, through the web view the binding made.
class FakeWebView {
 public:
  virtual ~FakeWebView() = default;
  // A request as the page's fetch makes it. Null when no filter of the binding matches it
  // (the runtime would then have sent it to the network).
  virtual std::shared_ptr<ResourceExchange> request(
      const std::string& method, const std::string& url,
      const std::vector<std::pair<std::string, std::string>>& headers,
      std::optional<std::string> body) = 0;
  // window.chrome.webview.postMessage(text) in the top document at `source`.
  virtual void postMessage(const std::string& text, const std::string& source) = 0;
  // The same in a child frame; the frame is announced to the binding first.
  virtual void postMessageFromFrame(const std::string& text, const std::string& source) = 0;
  // A navigation of the top document. Returns whether the binding let it go ahead; then the
  // document at `url` loads.
  virtual bool navigate(const std::string& url) = 0;
  // window.open or a link with a target. Returns whether the binding marked it handled, and
  // says whether it gave a window for it.
  virtual bool requestNewWindow(const std::string& url, bool* gaveWindow) = 0;
  // window.close() in the page.
  virtual void closeByPage() = 0;
  // The runtime reports a failed process of `kind`, and does what it does after: the
  // browser process's end closes the web view first; the top document's renderer's end
  // commits the runtime's error page after.
  virtual void failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND kind) = 0;
  // The page's script runs no more (scripts the binding runs meanwhile answer once it
  // recovers), and runs again.
  virtual void hang() = 0;
  virtual void recover() = 0;
  // Every child frame announced so far goes (its document ended).
  virtual void destroyFrames() = 0;
  // Handlers still registered on the frames announced so far, gone or not.
  virtual std::size_t frameHandlerCount() const = 0;
  // A key the page's input window got, offered to the host as a possible shortcut. Returns
  // whether the host marked it handled (the page then never sees it).
  virtual bool pressKey(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key) = 0;
  // The runtime makes one more input window in the web view's window, registering a drop
  // target of its own on it (one that takes what is dropped to the page).
  virtual HWND makeInputWindow() = 0;
  virtual std::string source() const = 0;
  virtual std::size_t handlerCount() const = 0;  // event handlers still registered
};

}  // namespace tesvine::platform::windows::webview2::fake
