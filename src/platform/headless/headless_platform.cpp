#include "platform/headless/headless_platform.h"

#include <algorithm>

#include "platform/headless/headless_native.h"

namespace tesvine::platform::headless {

HeadlessPlatform::HeadlessPlatform() = default;

Status HeadlessPlatform::openEventLoop() {
  // The thread check comes first, so a call off the main thread reports that error even while an
  // injected failure is set.
  if (!loop_.isMainThread()) return Error{kEventLoopOffMainThread};
  if (eventLoopFailure_) return Error{*eventLoopFailure_};
  eventLoopOpened_ = true;
  return okStatus();
}

Status HeadlessPlatform::useFixedWebViewRuntime(const std::filesystem::path& folder) {
  if (fixedRuntimeFailure_) return Error{*fixedRuntimeFailure_};
  fixedRuntimeFolders_.push_back(folder);
  return okStatus();
}

Result<std::unique_ptr<NativeWindow>> HeadlessPlatform::createWindow(
    const WindowDescription& description, WindowEvents events) {
  if (windowFailure_) return Error{*windowFailure_};
  auto record = std::make_shared<WindowRecord>();
  record->description = description;
  record->events = std::move(events);
  // Visibility and icon get fields of their own, so they can change while the description still
  // shows what was asked for.
  record->visible = description.visible;
  record->icon = description.icon;
  windows_.push_back(record);
  return std::unique_ptr<NativeWindow>(std::make_unique<HeadlessWindow>(record, screens_));
}

Result<std::unique_ptr<NativeWebView>> HeadlessPlatform::createWebView(
    NativeWindow& window, const WebViewDescription& description, WebViewEvents events) {
  if (webviewFailure_) return Error{*webviewFailure_};
  // The window's record is needed below, and only this backend's windows carry one; another
  // backend's window is refused before a record is made.
  auto* headlessWindow = dynamic_cast<HeadlessWindow*>(&window);
  if (headlessWindow == nullptr) return Error{"the window does not belong to this platform"};
  const auto& windowRecord = headlessWindow->record();
  auto record = std::make_shared<WebViewRecord>();
  record->windowLabel = windowRecord->description.label;
  record->description = description;
  record->events = std::move(events);
  record->currentUrl = description.url;
  // Both lists share the record: the window's ties it to its window, the platform's keeps creation
  // order across windows and serves the label lookups.
  windowRecord->webviews.push_back(record);
  webviews_.push_back(record);
  // The thread check captures this platform, so it may run only while the platform exists.
  return std::unique_ptr<NativeWebView>(std::make_unique<HeadlessWebView>(
      record, windowRecord, [this] { return loop_.isMainThread(); }));
}

std::shared_ptr<WindowRecord> HeadlessPlatform::window(const std::string& label) const {
  // Searches from the newest record back because a label can be used again: after two windows
  // labelled "main", the second is found.
  auto it = std::find_if(windows_.rbegin(), windows_.rend(),
                         [&](const auto& record) { return record->description.label == label; });
  return it == windows_.rend() ? nullptr : *it;
}

std::shared_ptr<WebViewRecord> HeadlessPlatform::webview(const std::string& label) const {
  auto it = std::find_if(webviews_.rbegin(), webviews_.rend(),
                         [&](const auto& record) { return record->description.label == label; });
  return it == webviews_.rend() ? nullptr : *it;
}

std::shared_ptr<WindowRecord> HeadlessPlatform::liveWindow(const std::string& label) const {
  auto record = window(label);
  // Only the newest record counts; if it is dead the result is null, even when an older one with
  // the label is alive.
  return record && record->alive ? record : nullptr;
}

std::shared_ptr<WebViewRecord> HeadlessPlatform::liveWebView(const std::string& label) const {
  auto record = webview(label);
  return record && record->alive ? record : nullptr;
}

std::shared_ptr<SchemeAnswer> HeadlessPlatform::requestScheme(const std::string& webviewLabel,
                                                              const std::string& scheme,
                                                              HttpRequest request) {
  // Made before the checks so callers always get an object; zero answers means that nobody has
  // replied, or that no handler was there to ask.
  auto answer = std::make_shared<SchemeAnswer>();
  auto record = liveWebView(webviewLabel);
  if (!record || !record->events.schemeRequest) return answer;
  // Shares ownership of the answer, so the core may respond after this call has returned. Each
  // call is counted but only the first response is kept: two calls leave answers at 2 and the
  // first response in place.
  HttpResponder respond = [answer, this](HttpResponse response) {
    ++answer->answers;
    if (!loop_.isMainThread()) ++answer->answersOffMainThread;
    if (!answer->response) answer->response = std::move(response);
  };
  // Like a real engine, a body over the web view's limit is not read.
  const std::size_t limit = record->description.maxIncomingBytes;
  // The limit itself still passes: with a limit of 10, a body of 10 bytes is delivered and one of
  // 11 is removed and flagged.
  if (limit != 0 && request.body && request.body->size() > limit) {
    request.body.reset();
    request.bodyTooLarge = true;
  }
  // Runs a copy, so the callable stays alive even if its own work replaces the record's handlers;
  // the other deliveries do the same.
  auto handler = record->events.schemeRequest;
  handler(scheme, std::move(request), std::move(respond));
  return answer;
}

void HeadlessPlatform::postMessage(const std::string& webviewLabel, std::string text,
                                   std::string documentUrl, bool topDocument) {
  auto record = liveWebView(webviewLabel);
  if (!record || !record->events.messagePosted) return;
  const std::size_t limit = record->description.maxIncomingBytes;
  if (limit != 0 && text.size() > limit) return;
  auto handler = record->events.messagePosted;
  handler(std::move(text), std::move(documentUrl), topDocument);
}

void HeadlessPlatform::postMessageWithReply(const std::string& webviewLabel, std::string text,
                                            MessageReplier reply) {
  auto record = liveWebView(webviewLabel);
  if (!record || !record->events.messageWithReply) return;
  const std::size_t limit = record->description.maxIncomingBytes;
  std::optional<std::string> content;
  // An oversized text still reaches the handler, as nullopt, so that the message can be answered;
  // postMessage drops it instead.
  if (limit == 0 || text.size() <= limit) content = std::move(text);
  auto handler = record->events.messageWithReply;
  handler(std::move(content), std::nullopt, std::move(reply));
}

bool HeadlessPlatform::navigate(const std::string& webviewLabel, const std::string& url) {
  auto record = liveWebView(webviewLabel);
  if (!record) return false;
  auto handler = record->events.navigationRequested;
  // Without a handler the navigation is allowed; a refusal leaves the current URL as it was and
  // commits nothing.
  if (handler && !handler(url)) return false;
  record->currentUrl = url;
  if (auto committed = record->events.documentCommitted) committed(url);
  return true;
}

void HeadlessPlatform::loseDocument(const std::string& webviewLabel) {
  auto record = liveWebView(webviewLabel);
  if (!record) return;
  if (auto lost = record->events.documentLost) lost();
}

void HeadlessPlatform::reload(const std::string& webviewLabel) {
  auto record = liveWebView(webviewLabel);
  if (!record) return;
  // A reload does not ask navigationRequested, so it cannot be refused.
  if (auto committed = record->events.documentCommitted) committed(record->currentUrl);
}

void HeadlessPlatform::loadPage(const std::string& webviewLabel, PageLoad stage,
                                const std::string& url) {
  auto record = liveWebView(webviewLabel);
  if (!record || !record->events.pageLoad) return;
  auto handler = record->events.pageLoad;
  handler(stage, url);
}

void HeadlessPlatform::drag(const std::string& webviewLabel, const DragEvent& event) {
  auto record = liveWebView(webviewLabel);
  if (!record || !record->description.dragDropEnabled || !record->events.drag) return;
  auto handler = record->events.drag;
  handler(event);
}

void HeadlessPlatform::closeByPage(const std::string& webviewLabel) {
  auto record = liveWebView(webviewLabel);
  if (!record) return;
  // Cleared before the handler runs, so a delivery to this label from inside it finds no live web
  // view.
  record->alive = false;
  auto handler = record->events.closedByPage;
  if (handler) handler();
}

bool HeadlessPlatform::requestClose(const std::string& windowLabel) {
  auto record = liveWindow(windowLabel);
  if (!record) return false;
  auto handler = record->events.closeRequested;
  // The core can veto by returning false, which leaves the window alive; with no handler the close
  // goes ahead.
  if (handler && !handler()) return false;
  destroyWindowRecord(*record);
  return true;
}

void HeadlessPlatform::destroyWindow(const std::string& windowLabel) {
  // Skips closeRequested, so unlike requestClose this cannot be refused.
  if (auto record = liveWindow(windowLabel)) destroyWindowRecord(*record);
}

}  // namespace tesvine::platform::headless
