#pragma once
// The one application state object: the built-in context, the invoke key, the platform and
// every host-wide table, each behind its own lock. Created once at start-up and shared by
// reference counting; handlers given to the platform hold it weakly.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/attachments.h"
#include "host/guarded.h"
#include "host/registries.h"
#include "host/resource_table.h"
#include "host/shared_state.h"
#include "host/worker_pool.h"
#include "platform/document_origin.h"
#include "platform/platform.h"
#include "support/result.h"

namespace tesvine {

struct ApplicationContext;
struct AccessPolicy;

class AppCore : public std::enable_shared_from_this<AppCore> {
 public:
  using DragHook =
      std::function<void(const std::string& webviewLabel, const platform::DragEvent& event)>;

  static std::shared_ptr<AppCore> create(std::shared_ptr<const ApplicationContext> context,
                                         std::string invokeKey, platform::Platform& platform);
  ~AppCore();
  AppCore(const AppCore&) = delete;
  AppCore& operator=(const AppCore&) = delete;

  const ApplicationContext& context() const { return *context_; }
  const std::shared_ptr<const ApplicationContext>& sharedContext() const { return context_; }
  const std::string& invokeKey() const { return invokeKey_; }
  platform::Platform& platform() const { return platform_; }

  // The tables. Never call into a native window or web view while holding one of these.
  Guarded<WindowRegistry>& windows() { return windows_; }
  Guarded<WebViewRegistry>& webviews() { return webviews_; }
  Guarded<MenuRegistry>& menus() { return menus_; }
  Guarded<EventListenerRegistry>& eventListeners() { return eventListeners_; }
  // The application's resource table.
  Guarded<ResourceTable>& resources() { return resources_; }
  // A web view's or a window's resource table; null when there is no such web view or
  // window. The registry's lock is held only to find it.
  SharedResourceTable webviewResources(const std::string& webviewLabel);
  SharedResourceTable windowResources(const std::string& windowLabel);
  // Releases `id` from the first table that holds it: the web view's, then the window's,
  // then the application's, taking their locks one after another. False when none does.
  bool releaseResource(const std::string& webviewLabel, const std::string& windowLabel,
                       ResourceId id);
  Guarded<PendingChannelData>& pendingChannelData() { return pendingChannelData_; }
  Guarded<std::shared_ptr<const AccessPolicy>>& permissions() { return permissions_; }
  Guarded<CustomSchemeRegistry>& customSchemes() { return customSchemes_; }

  // State the layers above keep for the application's lifetime, one object per type.
  Attachments& attachments() { return attachments_; }

  // The custom schemes every new web view gets, in registration order: the application's
  // own, then the asset scheme and "ipc" unless already among them.
  std::vector<std::string> webViewSchemes();
  // The same list, shared: made again only once the registry holds other schemes than the
  // ones it was made from, so a call's origin check copies nothing.
  std::shared_ptr<const std::vector<std::string>> sharedWebViewSchemes();

  // Shared state slots, created once during start-up.
  void createSharedState(EnvironmentRecord environment);
  bool hasSharedState() const { return sharedState_.load() != nullptr; }
  // Throws std::logic_error before the slots exist.
  SharedState& sharedState();

  // The main thread is the one that runs the event loop.
  void recordMainThread();
  bool isMainThread() const;
  // On the main thread the task runs at once; elsewhere it is posted to the loop. Fails
  // with "the event loop has been closed" once the loop has ended. A failure escaping the
  // task is fatal (exit code 101).
  Status runOnMainThread(std::function<void()> task);
  // Runs `task` on the worker pool, which starts with the first task.
  void spawn(std::function<void()> task);
  WorkerPool& workerPool() { return workers_; }

  // Web views by label.
  std::optional<std::string> webviewWindowLabel(const std::string& webviewLabel);
  std::shared_ptr<platform::NativeWebView> nativeWebView(const std::string& webviewLabel);
  std::shared_ptr<platform::NativeWindow> nativeWindow(const std::string& windowLabel);
  // Runs `script` in the web view's top document without waiting. Does nothing when the
  // web view is gone, or when `document` is given and the web view shows another document
  // by the time the script would run. The script runs only in a document of the origin of
  // the one committed last, whichever document is on top when it arrives. Off the main
  // thread it is posted; that fails once the loop ended.
  Status evaluateScript(const std::string& webviewLabel, const std::string& script,
                        std::optional<std::uint64_t> document = std::nullopt);
  // Hands an event or channel message to the page's delivery function where the backend can
  // (NativeWebView::deliver), and otherwise evaluates `script()`, under the same conditions
  // as evaluateScript.
  Status deliverToPage(const std::string& webviewLabel, platform::PageDelivery delivery,
                       std::function<std::string()> script,
                       std::optional<std::uint64_t> document = std::nullopt);

  // The number of the document web view `webviewLabel` shows; nullopt when it is gone.
  std::optional<std::uint64_t> currentDocument(const std::string& webviewLabel);
  // The URL of the top document committed last in the web view; nullopt when it is gone.
  std::optional<std::string> documentUrl(const std::string& webviewLabel);
  // That document's URL with its origin, worked out once per document; null when the web
  // view is gone.
  std::shared_ptr<const platform::DocumentOrigin> documentOrigin(const std::string& webviewLabel);
  // A new top document of `url` replaced the old one (an empty `url`: none is left): the
  // number moves on, and channel data parked for the old document is dropped.
  void replaceDocument(const std::string& webviewLabel, const std::string& url);

  // Observers of file drags over web views (the event channel, tests).
  void setDragHook(DragHook hook);
  void deliverDrag(const std::string& webviewLabel, const platform::DragEvent& event);

  // Failures on the main thread end the process: the text goes to stderr and the loop is
  // ordered to end with 101. Later exit orders do not change that code.
  void reportFatal(std::string_view text);
  bool failed() const { return failed_.load(); }
  // Runs `action`, turning an escaping exception into a fatal failure. Returns false then.
  bool runGuarded(const std::function<void()>& action) noexcept;

  // A window is gone: it leaves the registry with its web views; an emptied registry
  // raises the exit request.
  void windowDestroyed(const std::string& windowLabel);
  // The page closed a web view itself; its window stays.
  void webviewClosedByPage(const std::string& webviewLabel);
  // Raised when the last window is gone. Nothing prevents it: the loop ends with 0.
  void requestExit();

  // Native objects the platform may still be calling into when they leave a registry are
  // released on a later turn of the loop (or at shutdown when the loop has ended).
  void retire(std::shared_ptr<void> object);

  void markLoopEnded() { loopEnded_.store(true); }
  bool loopEnded() const { return loopEnded_.load(); }
  // After the loop: every resource table emptied, every remaining window hidden.
  void cleanUpAfterLoop();

  static constexpr int kFailureExitCode = 101;

 private:
  AppCore(std::shared_ptr<const ApplicationContext> context, std::string invokeKey,
          platform::Platform& platform);

  // The web view and the URL of the document it shows, when it still shows `document` (any
  // document when that is empty). Main thread only: documents change there alone, so the
  // answer holds until the caller's next return to the loop.
  struct ShownDocument {
    std::shared_ptr<platform::NativeWebView> webview;
    std::shared_ptr<const platform::DocumentOrigin> document;
  };
  std::optional<ShownDocument> shownDocument(const std::string& webviewLabel,
                                             std::optional<std::uint64_t> document);
  // The origin of the entry's document, made now when the entry holds none for its URL yet
  // (the first document, whose URL the entry was made with). Under webviews_'s lock.
  static std::shared_ptr<const platform::DocumentOrigin> originOf(WebViewEntry& entry);

  std::shared_ptr<const ApplicationContext> context_;
  const std::string invokeKey_;
  platform::Platform& platform_;

  Guarded<WindowRegistry> windows_;
  Guarded<WebViewRegistry> webviews_;
  Guarded<MenuRegistry> menus_;
  Guarded<EventListenerRegistry> eventListeners_;
  Guarded<ResourceTable> resources_;
  Guarded<PendingChannelData> pendingChannelData_;
  Guarded<std::shared_ptr<const AccessPolicy>> permissions_;
  Guarded<CustomSchemeRegistry> customSchemes_;
  // What sharedWebViewSchemes() made last and the registry's schemes it was made from; read
  // and written only under customSchemes_'s lock. The registry is written through its lock
  // by anyone, so the list is checked against it at every read rather than told of changes.
  std::vector<std::string> webViewSchemesSource_;
  std::shared_ptr<const std::vector<std::string>> webViewSchemes_;

  Attachments attachments_;

  std::unique_ptr<SharedState> sharedStateOwner_;
  std::atomic<SharedState*> sharedState_{nullptr};

  // A default id names no thread, so nothing is the main thread before it is recorded.
  std::atomic<std::thread::id> mainThread_{};

  std::mutex dragHookMutex_;
  DragHook dragHook_;

  std::mutex retiredMutex_;
  std::vector<std::shared_ptr<void>> retired_;

  std::atomic<bool> failed_{false};
  std::atomic<bool> loopEnded_{false};

  // Last member: its threads may still run tasks that use the members above.
  WorkerPool workers_;
};

}  // namespace tesvine
