#include "host/app_core.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "context/application_context.h"
#include "context/page_contract.h"

namespace tesvine {

std::shared_ptr<AppCore> AppCore::create(std::shared_ptr<const ApplicationContext> context,
                                         std::string invokeKey, platform::Platform& platform) {
  // The constructor is private, so std::make_shared cannot reach it; weak_from_this() needs the
  // shared ownership set up here.
  return std::shared_ptr<AppCore>(new AppCore(std::move(context), std::move(invokeKey), platform));
}

// `context` must not be null. permissions_ starts as an aliasing pointer: it points at the policy
// inside the context and shares ownership of the whole context, so the policy is not copied.
// context_ is declared earlier and is therefore already set.
AppCore::AppCore(std::shared_ptr<const ApplicationContext> context, std::string invokeKey,
                 platform::Platform& platform)
    : context_(std::move(context)),
      invokeKey_(std::move(invokeKey)),
      platform_(platform),
      permissions_(std::shared_ptr<const AccessPolicy>(context_, &context_->accessPolicy)),
      workers_(platform.operatingSystem()) {}

// Members are destroyed in reverse order of declaration, so workers_ goes first, while the tables
// its tasks may use still exist.
AppCore::~AppCore() = default;

std::vector<std::string> AppCore::webViewSchemes() {
  return *sharedWebViewSchemes();
}

std::shared_ptr<const std::vector<std::string>> AppCore::sharedWebViewSchemes() {
  auto registry = customSchemes_.lock();
  if (webViewSchemes_ && registry->schemes == webViewSchemesSource_) return webViewSchemes_;
  std::vector<std::string> schemes = registry->schemes;
  for (std::string_view builtIn : {contract::kAssetScheme, contract::kIpcScheme}) {
    if (std::find(schemes.begin(), schemes.end(), builtIn) == schemes.end()) {
      schemes.emplace_back(builtIn);
    }
  }
  auto made = std::make_shared<const std::vector<std::string>>(std::move(schemes));
  webViewSchemesSource_ = registry->schemes;
  webViewSchemes_ = made;
  return made;
}

void AppCore::createSharedState(EnvironmentRecord environment) {
  if (sharedState_.load() != nullptr) throw std::logic_error("the shared state exists already");
  sharedStateOwner_ = std::make_unique<SharedState>();
  sharedStateOwner_->environment = std::move(environment);
  // Published last, so a thread that sees a non-null pointer also sees the environment filled in.
  sharedState_.store(sharedStateOwner_.get());
}

SharedState& AppCore::sharedState() {
  SharedState* state = sharedState_.load();
  if (state == nullptr) throw std::logic_error("the shared state has not been created yet");
  return *state;
}

void AppCore::recordMainThread() {
  mainThread_.store(std::this_thread::get_id());
}

bool AppCore::isMainThread() const {
  return mainThread_.load() == std::this_thread::get_id();
}

Status AppCore::runOnMainThread(std::function<void()> task) {
  static constexpr std::string_view kClosed = "the event loop has been closed";
  if (loopEnded()) return Error{std::string(kClosed)};
  if (isMainThread()) {
    // The task runs inside this call, so the caller must not hold a lock the task takes. An
    // exception in it goes to reportFatal(), not into the returned status.
    runGuarded(task);
    return okStatus();
  }
  // The queued task does not keep the core alive; if the core is gone by then, the task is skipped
  // although success was returned.
  std::weak_ptr<AppCore> weak = weak_from_this();
  bool posted = platform_.eventLoop().post([weak, task = std::move(task)] {
    if (auto core = weak.lock()) core->runGuarded(task);
  });
  if (!posted) return Error{std::string(kClosed)};
  return okStatus();
}

void AppCore::spawn(std::function<void()> task) {
  workers_.spawn(std::move(task));
}

std::optional<std::string> AppCore::webviewWindowLabel(const std::string& webviewLabel) {
  auto registry = webviews_.lock();
  auto it = registry->find(webviewLabel);
  if (it == registry->end()) return std::nullopt;
  return it->second.windowLabel;
}

std::shared_ptr<platform::NativeWebView> AppCore::nativeWebView(const std::string& webviewLabel) {
  auto registry = webviews_.lock();
  auto it = registry->find(webviewLabel);
  return it == registry->end() ? nullptr : it->second.webview;
}

std::shared_ptr<platform::NativeWindow> AppCore::nativeWindow(const std::string& windowLabel) {
  auto registry = windows_.lock();
  auto it = registry->find(windowLabel);
  return it == registry->end() ? nullptr : it->second.window;
}

Status AppCore::evaluateScript(const std::string& webviewLabel, const std::string& script,
                               std::optional<std::uint64_t> document) {
  if (!isMainThread()) {
    std::weak_ptr<AppCore> weak = weak_from_this();
    return runOnMainThread([weak, webviewLabel, script, document] {
      if (auto core = weak.lock()) (void)core->evaluateScript(webviewLabel, script, document);
    });
  }
  auto shown = shownDocument(webviewLabel, document);
  if (shown && shown->webview) shown->webview->evaluate(script, shown->document->url());
  return okStatus();
}

Status AppCore::deliverToPage(const std::string& webviewLabel, platform::PageDelivery delivery,
                              std::function<std::string()> script,
                              std::optional<std::uint64_t> document) {
  if (!isMainThread()) {
    std::weak_ptr<AppCore> weak = weak_from_this();
    return runOnMainThread([weak, webviewLabel, delivery = std::move(delivery),
                            script = std::move(script), document]() mutable {
      if (auto core = weak.lock()) {
        (void)core->deliverToPage(webviewLabel, std::move(delivery), std::move(script), document);
      }
    });
  }
  auto shown = shownDocument(webviewLabel, document);
  if (!shown || !shown->webview) return okStatus();
  if (!shown->webview->deliver(std::move(delivery), shown->document->url())) {
    shown->webview->evaluate(script(), shown->document->url());
  }
  return okStatus();
}

std::optional<AppCore::ShownDocument> AppCore::shownDocument(
    const std::string& webviewLabel, std::optional<std::uint64_t> document) {
  auto registry = webviews_.lock();
  auto it = registry->find(webviewLabel);
  if (it == registry->end()) return std::nullopt;
  if (document && it->second.document != *document) return std::nullopt;
  return ShownDocument{it->second.webview, originOf(it->second)};
}

std::shared_ptr<const platform::DocumentOrigin> AppCore::originOf(WebViewEntry& entry) {
  if (!entry.documentOrigin || entry.documentOrigin->url() != entry.documentUrl) {
    entry.documentOrigin = std::make_shared<const platform::DocumentOrigin>(entry.documentUrl);
  }
  return entry.documentOrigin;
}

std::optional<std::uint64_t> AppCore::currentDocument(const std::string& webviewLabel) {
  auto registry = webviews_.lock();
  auto it = registry->find(webviewLabel);
  if (it == registry->end()) return std::nullopt;
  return it->second.document;
}

std::optional<std::string> AppCore::documentUrl(const std::string& webviewLabel) {
  auto registry = webviews_.lock();
  auto it = registry->find(webviewLabel);
  if (it == registry->end()) return std::nullopt;
  return it->second.documentUrl;
}

std::shared_ptr<const platform::DocumentOrigin> AppCore::documentOrigin(
    const std::string& webviewLabel) {
  auto registry = webviews_.lock();
  auto it = registry->find(webviewLabel);
  if (it == registry->end()) return nullptr;
  return originOf(it->second);
}

void AppCore::replaceDocument(const std::string& webviewLabel, const std::string& url) {
  // Worked out before the lock is taken: every call of the new document is held against it.
  auto origin = std::make_shared<const platform::DocumentOrigin>(url);
  {
    auto registry = webviews_.lock();
    auto it = registry->find(webviewLabel);
    if (it != registry->end()) {
      ++it->second.document;
      it->second.documentUrl = url;
      it->second.documentOrigin = std::move(origin);
    }
  }
  pendingChannelData_.with([&](PendingChannelData& data) { data.forget(webviewLabel); });
}

SharedResourceTable AppCore::webviewResources(const std::string& webviewLabel) {
  auto registry = webviews_.lock();
  auto it = registry->find(webviewLabel);
  return it == registry->end() ? nullptr : it->second.resources;
}

SharedResourceTable AppCore::windowResources(const std::string& windowLabel) {
  auto registry = windows_.lock();
  auto it = registry->find(windowLabel);
  return it == registry->end() ? nullptr : it->second.resources;
}

bool AppCore::releaseResource(const std::string& webviewLabel, const std::string& windowLabel,
                              ResourceId id) {
  // Each lock lasts only for the statement that takes the object out, so release() runs with none
  // of them held. An id present in two tables loses only the first one's object per call.
  std::shared_ptr<Resource> released;
  if (SharedResourceTable table = webviewResources(webviewLabel)) {
    released = table->lock()->take(id);
  }
  if (!released) {
    if (SharedResourceTable table = windowResources(windowLabel)) {
      released = table->lock()->take(id);
    }
  }
  if (!released) released = resources_.lock()->take(id);
  if (!released) return false;
  released->release();
  return true;
}

void AppCore::setDragHook(DragHook hook) {
  std::lock_guard lock(dragHookMutex_);
  dragHook_ = std::move(hook);
}

void AppCore::deliverDrag(const std::string& webviewLabel, const platform::DragEvent& event) {
  // Calling a copy lets the hook itself call setDragHook() without deadlock; a delivery under way
  // may still run a hook that was just replaced.
  DragHook hook;
  {
    std::lock_guard lock(dragHookMutex_);
    hook = dragHook_;
  }
  if (hook) hook(webviewLabel, event);
}

void AppCore::reportFatal(std::string_view text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  // Set before the exit order, so a requestExit() that follows finds failed() true and leaves the
  // code alone.
  failed_.store(true);
  platform_.eventLoop().exit(kFailureExitCode);
}

bool AppCore::runGuarded(const std::function<void()>& action) noexcept {
  try {
    action();
    return true;
  } catch (const std::exception& failure) {
    reportFatal(failure.what());
  } catch (...) {
    reportFatal("unknown failure");
  }
  return false;
}

void AppCore::windowDestroyed(const std::string& windowLabel) {
  std::optional<WindowEntry> removed;
  bool nowEmpty = false;
  {
    auto registry = windows_.lock();
    auto node = registry->extract(windowLabel);
    // A repeated notice for the same window ends here, so exit is not requested twice for it.
    if (node.empty()) return;
    removed = std::move(node.mapped());
    nowEmpty = registry->empty();
  }
  std::vector<std::shared_ptr<platform::NativeWebView>> webviews;
  std::vector<SharedResourceTable> tables;
  {
    auto registry = webviews_.lock();
    for (const auto& label : removed->webviewLabels) {
      auto node = registry->extract(label);
      // The web view may already have left the registry through webviewClosedByPage().
      if (node.empty()) continue;
      webviews.push_back(std::move(node.mapped().webview));
      tables.push_back(std::move(node.mapped().resources));
    }
  }
  // Release steps are virtual and may look up windows or web views, so they wait until both
  // registry locks are free.
  for (auto& table : tables) clearResourceTable(*table);
  clearResourceTable(*removed->resources);
  for (auto& webview : webviews) retire(std::move(webview));
  retire(std::move(removed->window));
  if (nowEmpty) requestExit();
}

void AppCore::webviewClosedByPage(const std::string& webviewLabel) {
  std::shared_ptr<platform::NativeWebView> webview;
  std::string windowLabel;
  SharedResourceTable table;
  {
    auto registry = webviews_.lock();
    auto node = registry->extract(webviewLabel);
    if (node.empty()) return;
    webview = std::move(node.mapped().webview);
    // Copied out because the window's list is updated only after this lock is released; the two
    // registry locks are not nested.
    windowLabel = node.mapped().windowLabel;
    table = std::move(node.mapped().resources);
  }
  clearResourceTable(*table);
  {
    auto registry = windows_.lock();
    if (auto it = registry->find(windowLabel); it != registry->end()) {
      std::erase(it->second.webviewLabels, webviewLabel);
    }
  }
  retire(std::move(webview));
}

void AppCore::requestExit() {
  // The one place where an exit request could be prevented; nothing in this host does.
  if (failed()) return;
  platform_.eventLoop().exit(0);
}

void AppCore::retire(std::shared_ptr<void> object) {
  if (!object) return;
  // The task and this function share one holder. If post() refuses, the object is still owned here
  // and moves to retired_ instead of being destroyed along with the rejected task.
  auto holder = std::make_shared<std::shared_ptr<void>>(std::move(object));
  if (!loopEnded() && platform_.eventLoop().post([holder] { holder->reset(); })) return;
  std::lock_guard lock(retiredMutex_);
  if (*holder) retired_.push_back(std::move(*holder));
}

void AppCore::cleanUpAfterLoop() {
  clearResourceTable(resources_);
  std::vector<std::shared_ptr<platform::NativeWindow>> windows;
  std::vector<SharedResourceTable> tables;
  {
    auto registry = windows_.lock();
    // Pointers are copied and the entries stay registered; release steps and hide() then run
    // without the registry locks.
    for (auto& [label, entry] : *registry) {
      tables.push_back(entry.resources);
      if (entry.window) windows.push_back(entry.window);
    }
  }
  {
    auto registry = webviews_.lock();
    for (auto& [label, entry] : *registry) tables.push_back(entry.resources);
  }
  for (auto& table : tables) clearResourceTable(*table);
  for (auto& window : windows) window->hide();
  // Cleared last, to include whatever the release steps above passed to retire() after the loop
  // ended.
  std::lock_guard lock(retiredMutex_);
  retired_.clear();
}

}  // namespace tesvine
