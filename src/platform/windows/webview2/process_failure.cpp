// What the web view does when one of the runtime's processes fails: the top document's
// renderer or the browser process ending, or the renderer not answering.

#include <cstdio>
#include <optional>
#include <utility>

#include "platform/windows/webview2/com_handler.h"
#include "platform/windows/webview2/utf16.h"
#include "platform/windows/webview2/webview2_web_view.h"

namespace tesvine::platform::windows::webview2 {

void WebView2WebView::onProcessFailed(ICoreWebView2ProcessFailedEventArgs* args) {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
  if (!args || FAILED(args->get_ProcessFailedKind(&kind))) return;
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
      // The runtime starts a new renderer on its own error page; the app comes back only
      // when its URL is loaded again.
      onDocumentLost(false);
      break;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
      // The controller is closed for good, and the environment is of no use either.
      onDocumentLost(true);
      break;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
      // Raised again every few seconds until the renderer answers.
      onUnresponsive();
      break;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED:
      // Only child frames of other sites went (each shows the runtime's error page); the top
      // document, its listeners and its calls are untouched, and the bridge is not theirs.
    case COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED:
    case COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED:
    case COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED:
      // The runtime starts these again itself; the page goes on.
    default:
      // Unknown kinds say nothing about the top document, which still answers if it is there.
      break;
  }
}

void WebView2WebView::onDocumentLost(bool renew) {
  lost_ = true;
  unresponsive_ = false;
  probing_ = false;
  waitedOut_ = false;
  dismissNotResponding();
  if (events_.documentLost) run(events_.documentLost);
  const bool again = crashes_.failed(CrashLoopGuard::Clock::now());
  if (!again) {
    std::fprintf(stderr, "the page of web view %s keeps failing; it is not loaded again\n",
                 label_.c_str());
    if (asking_ == PageFailure::StoppedUnexpectedly) return;
    asking_ = PageFailure::StoppedUnexpectedly;
    later([this, renew] { askStopped(renew); });
    return;
  }
  // Not from inside the runtime's handler: a new controller is waited for, and the runtime
  // delivers no event to a handler that has not returned.
  later([this, renew] { bringBack(renew); });
}

void WebView2WebView::bringBack(bool renew) {
  if (renew || !webview_) {
    const std::weak_ptr<char> alive = life_;
    Status made = remake();
    if (alive.expired()) return;
    if (!made) {
      std::fprintf(stderr, "the web view %s could not be made again: %s\n", label_.c_str(),
                   made.error().c_str());
      if (asking_) return;
      asking_ = PageFailure::StoppedUnexpectedly;
      askStopped(true);
      return;
    }
  }
  navigateBack();
}

void WebView2WebView::navigateBack() {
  if (!webview_) return;
  lost_ = false;
  // Navigate, not Reload: the current entry may be the runtime's error page, and the
  // committed URL is what a reload of the app would load (without sending a form again).
  const HRESULT navigated = webview_->Navigate(toUtf16(committedUrl_).c_str());
  if (FAILED(navigated)) {
    std::fprintf(stderr, "the web view %s could not load %s again\n", label_.c_str(),
                 committedUrl_.c_str());
  }
}

void WebView2WebView::dropController() {
  removeSubscriptions();
  webview_.Reset();
  if (controller_) {
    (void)controller_->Close();
    controller_.Reset();
  }
  host_.contexts.forget(profile_, environment_);
  environment_.Reset();
}

Status WebView2WebView::remake() {
  dropController();
  const std::weak_ptr<char> alive = life_;
  auto acquired = host_.contexts.acquire(profile_, label_, environmentSettings_);
  if (alive.expired()) return Error{"the web view went while it was made again"};
  if (!acquired) return Error{acquired.error()};
  environment_ = std::move(*acquired);
  if (!container_ || !IsWindow(container_)) return Error{"the window is gone"};
  if (Status made = makeController(); !made) return made;
  applySettings(settings_);
  if (Status added = addStartScripts(startScripts_); !added) return added;
  if (Status installed = installHandlers(); !installed) return installed;
  if (visible_) (void)controller_->put_IsVisible(TRUE);
  if (parent_ && GetForegroundWindow() == parent_) {
    (void)controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }
  return okStatus();
}

void WebView2WebView::onUnresponsive() {
  unresponsive_ = true;
  if (!probing_ && webview_) {
    // The runtime does not say when the renderer answers again; a script it runs does.
    probing_ = true;
    const std::weak_ptr<char> alive = life_;
    auto answered = ScriptExecuted::make([this, alive](HRESULT, LPCWSTR) -> HRESULT {
      if (alive.expired()) return S_OK;
      probing_ = false;
      if (unresponsive_) onResponsive();
      return S_OK;
    });
    if (FAILED(webview_->ExecuteScript(L"0", answered.Get()))) probing_ = false;
  }
  if (asking_) return;
  // A close request waits on the page's veto, which it cannot run: the user decides.
  if (closeAsked_) {
    asking_ = PageFailure::NotRespondingOnClose;
  } else if (!waitedOut_) {
    asking_ = PageFailure::NotResponding;
  } else {
    return;
  }
  later([this, failure = *asking_] { askNotResponding(failure); });
}

void WebView2WebView::onResponsive() {
  unresponsive_ = false;
  waitedOut_ = false;
  dismissNotResponding();
}

void WebView2WebView::askNotResponding(PageFailure failure) {
  if (!unresponsive_ || !parent_) {  // it answered before the dialog came up
    asking_.reset();
    return;
  }
  HWND owner = parent_;
  const std::optional<PageFailureAnswer> answer = askUser(failure);
  if (!answer) return;
  switch (*answer) {
    case PageFailureAnswer::Close:
      // As a close request the page allowed: the window goes, and the process with its last.
      if (IsWindow(owner)) DestroyWindow(owner);
      return;
    case PageFailureAnswer::Reload:
      navigateBack();
      return;
    case PageFailureAnswer::Wait:
      // Asked again on the next close request, not on the runtime's next report.
      waitedOut_ = true;
      closeAsked_ = false;
      return;
    case PageFailureAnswer::Dismissed:
      return;
  }
}

void WebView2WebView::askStopped(bool renew) {
  if (!parent_) {
    asking_.reset();
    return;
  }
  // A browser process that ended left a closed controller: the window shows its background
  // behind the dialog, not the last frame of the page.
  if (renew && webview_) dropController();
  HWND owner = parent_;
  const std::optional<PageFailureAnswer> answer = askUser(PageFailure::StoppedUnexpectedly);
  if (!answer) return;
  switch (*answer) {
    case PageFailureAnswer::Close:
      // What a close request does once no listener holds the window (the lost document's
      // are gone already).
      if (IsWindow(owner)) DestroyWindow(owner);
      return;
    case PageFailureAnswer::Reload:
      bringBack(renew);
      return;
    case PageFailureAnswer::Wait:
    case PageFailureAnswer::Dismissed:
      return;
  }
}

std::optional<PageFailureAnswer> WebView2WebView::askUser(PageFailure failure) {
  // Held for the wait: the dialog runs the window's messages, which may end this object.
  std::shared_ptr<PageFailureDialogs> dialogs = host_.dialogs;
  const std::weak_ptr<char> alive = life_;
  const PageFailureAnswer answer = dialogs->ask(parent_, failure, host_.productName);
  if (alive.expired()) return std::nullopt;
  asking_.reset();
  return answer;
}

// A not-responding dialog on screen goes; the one about a page that stopped stays, since
// only the user ends it.
void WebView2WebView::dismissNotResponding() {
  if (asking_ && *asking_ != PageFailure::StoppedUnexpectedly && parent_) {
    host_.dialogs->dismiss(parent_);
  }
}

void WebView2WebView::later(std::function<void()> task) {
  const std::weak_ptr<char> alive = life_;
  (void)host_.loop.post([alive, task = std::move(task)] {
    if (!alive.expired()) task();
  });
}

}  // namespace tesvine::platform::windows::webview2
