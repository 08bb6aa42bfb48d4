#include "platform/windows/webview2/webview2_web_view.h"

#include <commctrl.h>

#include <cstdio>
#include <new>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/document_origin.h"
#include "platform/windows/webview2/browser_arguments.h"
#include "platform/windows/webview2/com_handler.h"
#include "platform/windows/webview2/error_text.h"
#include "platform/windows/webview2/message_pump.h"
#include "platform/windows/webview2/resource_exchange.h"
#include "platform/windows/webview2/utf16.h"

namespace tesvine::platform::windows::webview2 {
namespace {

constexpr wchar_t kContainerClass[] = L"Tesvine WebView2 Container";
constexpr UINT_PTR kParentSubclassId = 0x7E5B;

const wchar_t* registerContainerClass() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = DefWindowProcW;  // replaced per window once it is made
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kContainerClass;
    // What shows while there is no controller (the browser process ended and closed it, or
    // a new one is on its way): the window's colour, never black.
    windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered ? kContainerClass : nullptr;
}

// A deferred scheme request: answered at most once, on the main thread. Dropped unanswered,
// it is answered with a bare 500 that allows no other origin, so the page's fetch fails as
// if the request had not reached anyone; it never goes on to the network.
class PendingRequest {
 public:
  PendingRequest(EventLoop& loop, ComPtr<ICoreWebView2Environment> environment,
                 ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args,
                 ComPtr<ICoreWebView2Deferral> deferral)
      : loop_(loop), exchange_{std::move(environment), std::move(args), std::move(deferral)} {}
  ~PendingRequest() {
    if (!exchange_.deferral) return;
    HttpResponse unanswered;
    unanswered.status = 500;
    if (loop_.isMainThread()) {
      exchange_.finish(unanswered);
      return;
    }
    // The runtime's objects belong to the main thread: the task holds them as a plain
    // pointer, so a refused task (the loop has ended, the process is on its way out) leaves
    // them alone rather than releasing them here. Memory running out does the same: an
    // exception must not leave a destructor.
    auto* exchange = new (std::nothrow) Exchange(std::move(exchange_));
    if (!exchange) {
      exchange_.leave();
      return;
    }
    try {
      (void)loop_.post([exchange, unanswered] {
        std::unique_ptr<Exchange> owned(exchange);
        owned->finish(unanswered);
      });
    } catch (...) {
      // A task that could not be queued is one refused: the exchange stays as it is.
    }
  }
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  // Main thread only.
  void answer(const HttpResponse& response) { exchange_.finish(response); }

 private:
  struct Exchange {
    ComPtr<ICoreWebView2Environment> environment;
    ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
    ComPtr<ICoreWebView2Deferral> deferral;

    void finish(const HttpResponse& response) {
      if (!deferral) return;
      if (auto made = makeResourceResponse(environment.Get(), response)) {
        (void)args->put_Response(made.Get());
      }
      (void)deferral->Complete();
      deferral.Reset();
      args.Reset();
      environment.Reset();
    }
    // Gives up the references without releasing them, off the main thread.
    void leave() {
      (void)deferral.Detach();
      (void)args.Detach();
      (void)environment.Detach();
    }
  };

  EventLoop& loop_;
  Exchange exchange_;
};

// The text of a posted message, whole (also with NUL characters), or nothing when the page
// posted something other than a string.
std::optional<std::string> postedText(ICoreWebView2WebMessageReceivedEventArgs* args,
                                      std::size_t limit) {
  // The JSON form is read first because a plain wide string ends at its first NUL. A posted text
  // of a, NUL, b arrives here with the NUL escaped and decodes to three bytes, where the plain
  // form would give one.
  LPWSTR json = nullptr;
  if (FAILED(args->get_WebMessageAsJson(&json)) || !json) return std::nullopt;
  // The size is checked before parsing, so oversized input is not decoded. With a limit of 10,
  // JSON text over 62 bytes (ten characters of six bytes and two quotes) is refused; a limit of 0
  // turns the check off.
  std::string text = takeCoTaskText(json);
  // A JSON string holds a character in at most six bytes of its text.
  if (limit != 0 && text.size() > limit * 6 + 2) return std::nullopt;
  // With exceptions off, malformed text gives a discarded value. That case and non-string values
  // fall back to the runtime's own string reading, which fails for a posted object or number.
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded() || !value.is_string()) {
    LPWSTR plain = nullptr;
    if (FAILED(args->TryGetWebMessageAsString(&plain)) || !plain) return std::nullopt;
    return takeCoTaskText(plain);
  }
  return value.get<std::string>();
}

std::string sourceOf(ICoreWebView2WebMessageReceivedEventArgs* args) {
  LPWSTR source = nullptr;
  if (FAILED(args->get_Source(&source))) return {};
  return takeCoTaskText(source);
}

}  // namespace

// postMessage and String are captured when the script runs, ahead of the page's own scripts, so a
// page that later replaces them does not change what ipc uses. The property is neither writable
// nor configurable, and its object is frozen. A call with the number 42 posts the text 42.
const char* WebView2WebView::messagePrimitiveScript() {
  return R"js(;(function () {
  'use strict'
  const channel = window.chrome && window.chrome.webview
  if (!channel) return
  const post = channel.postMessage.bind(channel)
  const toText = String
  function postMessage(text) {
    post(toText(text))
  }
  Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage }) })
})()
)js";
}

WebView2WebView::WebView2WebView(WebViewHost host, const WebViewDescription& description,
                                 WebViewEvents events)
    : host_(std::move(host)),
      events_(std::move(events)),
      label_(description.label),
      profile_(description.profileDirectory),
      settings_(description.settings),
      startScripts_(description.startScripts),
      visible_(description.visible),
      schemes_(description.customSchemes),
      protocol_(description.useHttpsScheme ? "https" : "http"),
      maxIncomingBytes_(description.maxIncomingBytes),
      hostTakesDrops_(description.dragDropEnabled) {
  if (!host_.dialogs) host_.dialogs = makeTaskDialogs();
}

Result<std::unique_ptr<WebView2WebView>> WebView2WebView::create(
    WebViewHost host, HWND parent, const WebViewDescription& description, WebViewEvents events) {
  if (!parent || !IsWindow(parent)) return Error{"failed to create webview: the window is gone"};
  std::unique_ptr<WebView2WebView> web(
      new WebView2WebView(std::move(host), description, std::move(events)));
  web->committedUrl_ = description.url;  // until the first document commits

  EnvironmentSettings& environment = web->environmentSettings_;
  environment.browserArguments = toUtf16(
      browserArguments(description.settings.additionalBrowserArgs, description.settings.proxyUrl));
  environment.language = userInterfaceLanguage();
  auto acquired =
      web->host_.contexts.acquire(description.profileDirectory, web->label_, environment);
  if (!acquired) return Error{acquired.error()};
  web->holdsContext_ = true;
  web->environment_ = std::move(*acquired);

  if (Status made = web->makeContainer(parent, description.visible); !made)
    return Error{made.error()};
  // Before any wait: the window may be resized or maximised while the controller and the
  // scripts are on their way, and the container must follow it from the start.
  web->followParent(parent);
  if (Status made = web->makeController(); !made) return Error{made.error()};
  web->applySettings(description.settings);
  if (Status added = web->addStartScripts(description.startScripts); !added) {
    return Error{added.error()};
  }
  if (Status installed = web->installHandlers(); !installed) return Error{installed.error()};

  const HRESULT navigated = web->webview_->Navigate(toUtf16(description.url).c_str());
  if (FAILED(navigated)) return Error{creationError(navigated)};
  if (description.visible) (void)web->controller_->put_IsVisible(TRUE);
  if (description.focus) {
    (void)web->controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }
  return web;
}

WebView2WebView::~WebView2WebView() {
  close();
}

void WebView2WebView::close() {
  removeSubscriptions();
  if (parent_) {
    RemoveWindowSubclass(parent_, &WebView2WebView::parentProcedure, kParentSubclassId);
    parent_ = nullptr;
  }
  webview_.Reset();
  if (controller_) {
    (void)controller_->Close();
    controller_.Reset();
  }
  if (container_) {
    SetWindowLongPtrW(container_, GWLP_USERDATA, 0);
    DestroyWindow(container_);
    container_ = nullptr;
  }
  environment_.Reset();
  if (holdsContext_) {
    host_.contexts.release(profile_, label_);
    holdsContext_ = false;
  }
}

Status WebView2WebView::makeContainer(HWND parent, bool visible) {
  const wchar_t* windowClass = registerContainerClass();
  if (!windowClass) return Error{creationError(HRESULT_FROM_WIN32(GetLastError()))};
  RECT area{};
  GetClientRect(parent, &area);
  DWORD style = WS_CHILD | WS_CLIPCHILDREN;
  if (visible) style |= WS_VISIBLE;
  container_ =
      CreateWindowExW(0, windowClass, L"", style, 0, 0, area.right - area.left,
                      area.bottom - area.top, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!container_) return Error{creationError(HRESULT_FROM_WIN32(GetLastError()))};
  SetWindowLongPtrW(container_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(container_, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(&WebView2WebView::containerProcedure));
  return okStatus();
}

Status WebView2WebView::makeController() {
  // Shared with the handler, which may run after this wait was abandoned, or never.
  struct Outcome {
    bool done = false;
    HRESULT code = E_FAIL;
    ComPtr<ICoreWebView2Controller> controller;
  };
  auto outcome = std::make_shared<Outcome>();
  auto completed = ControllerCompleted::make(
      [outcome](HRESULT code, ICoreWebView2Controller* controller) -> HRESULT {
        if (outcome->done) return S_OK;
        outcome->done = true;
        outcome->code = controller ? code : (FAILED(code) ? code : E_POINTER);
        outcome->controller = controller;
        return S_OK;
      });
  const HRESULT started = environment_->CreateCoreWebView2Controller(container_, completed.Get());
  if (FAILED(started)) return Error{creationError(started)};
  // A controller made again may wait while the window goes, and this object with it.
  const std::weak_ptr<char> alive = life_;
  if (!pumpUntil([&] { return outcome->done || alive.expired(); }) || alive.expired()) {
    return Error{creationError(E_ABORT)};
  }
  if (FAILED(outcome->code)) return Error{creationError(outcome->code)};
  if (!IsWindow(container_)) {
    // The window went away while the controller was being made.
    (void)outcome->controller->Close();
    container_ = nullptr;
    return Error{creationError(HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE))};
  }
  controller_ = std::move(outcome->controller);
  const HRESULT got = controller_->get_CoreWebView2(&webview_);
  if (FAILED(got) || !webview_) return Error{creationError(FAILED(got) ? got : E_POINTER)};
  // The controller takes the container's size as it is now, whatever happened meanwhile.
  fillParent();
  fitToContainer();
  return okStatus();
}

void WebView2WebView::applySettings(const WebViewSettings& wanted) {
  ComPtr<ICoreWebView2Settings> settings;
  if (FAILED(webview_->get_Settings(&settings)) || !settings) return;
  (void)settings->put_IsStatusBarEnabled(FALSE);
  (void)settings->put_AreDefaultContextMenusEnabled(TRUE);
  (void)settings->put_AreDevToolsEnabled(wanted.devtools ? TRUE : FALSE);
  (void)settings->put_IsZoomControlEnabled(wanted.zoomHotkeysEnabled ? TRUE : FALSE);
  (void)settings->put_IsScriptEnabled(wanted.javascriptEnabled ? TRUE : FALSE);
  if (wanted.userAgent) {
    if (auto s2 = query<ICoreWebView2Settings2>(settings.Get(), IID_ICoreWebView2Settings2)) {
      (void)s2->put_UserAgent(toUtf16(*wanted.userAgent).c_str());
    }
  }
  if (auto s4 = query<ICoreWebView2Settings4>(settings.Get(), IID_ICoreWebView2Settings4)) {
    (void)s4->put_IsGeneralAutofillEnabled(TRUE);
  }
  if (auto s5 = query<ICoreWebView2Settings5>(settings.Get(), IID_ICoreWebView2Settings5)) {
    (void)s5->put_IsPinchZoomEnabled(wanted.zoomHotkeysEnabled ? TRUE : FALSE);
  }
  if (auto s6 = query<ICoreWebView2Settings6>(settings.Get(), IID_ICoreWebView2Settings6)) {
    (void)s6->put_IsSwipeNavigationEnabled(FALSE);
  }
  if (auto s9 = query<ICoreWebView2Settings9>(settings.Get(), IID_ICoreWebView2Settings9)) {
    (void)s9->put_IsNonClientRegionSupportEnabled(TRUE);
  }
  if (hostTakesDrops_) {
    // The runtime would otherwise open a dropped file as the app's page, or hand it to the
    // page; the host's drop target takes it instead.
    if (auto c4 =
            query<ICoreWebView2Controller4>(controller_.Get(), IID_ICoreWebView2Controller4)) {
      (void)c4->put_AllowExternalDrop(FALSE);
    }
  }
  if (wanted.backgroundColor) {
    if (auto c2 =
            query<ICoreWebView2Controller2>(controller_.Get(), IID_ICoreWebView2Controller2)) {
      const Rgba colour = *wanted.backgroundColor;
      COREWEBVIEW2_COLOR background{colour.alpha, colour.red, colour.green, colour.blue};
      (void)c2->put_DefaultBackgroundColor(background);
    }
  }
}

Status WebView2WebView::addStartScripts(const std::vector<StartScript>& scripts) {
  // The runtime runs every one of them in child frames too: it has no top-document-only
  // form. Who may call is decided by each message's and request's own origin instead.
  std::vector<std::string> sources{messagePrimitiveScript()};
  for (const StartScript& script : scripts) sources.push_back(script.source);
  const std::weak_ptr<char> alive = life_;
  for (const std::string& source : sources) {
    struct Outcome {
      bool done = false;
      HRESULT code = E_FAIL;
    };
    auto outcome = std::make_shared<Outcome>();
    auto added = ScriptAdded::make([outcome](HRESULT code, LPCWSTR) -> HRESULT {
      if (outcome->done) return S_OK;
      outcome->done = true;
      outcome->code = code;
      return S_OK;
    });
    const HRESULT started =
        webview_->AddScriptToExecuteOnDocumentCreated(toUtf16(source).c_str(), added.Get());
    if (FAILED(started)) return Error{creationError(started)};
    if (!pumpUntil([&] { return outcome->done || alive.expired(); }) || alive.expired()) {
      return Error{creationError(E_ABORT)};
    }
    if (FAILED(outcome->code)) return Error{creationError(outcome->code)};
  }
  return okStatus();
}

Status WebView2WebView::installHandlers() {
  ICoreWebView2* view = webview_.Get();
  // Each handler is added in a statement of its own before its removal is made, so the
  // removal holds the token the runtime gave.
  auto subscribe = [this](HRESULT added, auto remove) -> Status {
    if (FAILED(added)) return Error{creationError(added)};
    subscriptions_.push_back({std::move(remove)});
    return okStatus();
  };
  EventRegistrationToken token{};

  // The old filter covers the requests of documents only: a shared or service worker's call
  // would go past the host, to the network. A filter names the sources it covers since the
  // runtime's 22nd interface.
  const auto view22 = query<ICoreWebView2_22>(view, IID_ICoreWebView2_22);
  const auto sources = COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT |
                       COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER |
                       COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER;
  for (const std::string& scheme : schemes_) {
    const std::wstring filter = toUtf16(protocol_ + "://" + scheme + ".localhost/*");
    const HRESULT added = view22
                              ? view22->AddWebResourceRequestedFilterWithRequestSourceKinds(
                                    filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL, sources)
                              : view->AddWebResourceRequestedFilter(
                                    filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    if (FAILED(added)) return Error{creationError(added)};
  }
  auto requested = ResourceRequested::make(
      [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
        onResourceRequested(args);
        return S_OK;
      });
  const HRESULT requestedAdded = view->add_WebResourceRequested(requested.Get(), &token);
  if (Status s = subscribe(requestedAdded,
                           [view, token] { (void)view->remove_WebResourceRequested(token); });
      !s)
    return s;

  auto message = MessageReceived::make(
      [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
        onMessage(args, true);
        return S_OK;
      });
  const HRESULT messageAdded = view->add_WebMessageReceived(message.Get(), &token);
  if (Status s =
          subscribe(messageAdded, [view, token] { (void)view->remove_WebMessageReceived(token); });
      !s)
    return s;

  // Child frames post through their own frame objects; each message carries its document.
  if (auto view4 = query<ICoreWebView2_4>(view, IID_ICoreWebView2_4)) {
    auto frame = FrameCreated::make(
        [this](ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs* args) -> HRESULT {
          onFrameCreated(args);
          return S_OK;
        });
    ICoreWebView2_4* raw = view4.Get();
    const HRESULT frameAdded = raw->add_FrameCreated(frame.Get(), &token);
    if (Status s =
            subscribe(frameAdded, [view4, token] { (void)view4->remove_FrameCreated(token); });
        !s) {
      return s;
    }
  }

  auto starting = NavigationStarting::make(
      [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
        onNavigationStarting(args);
        return S_OK;
      });
  const HRESULT startingAdded = view->add_NavigationStarting(starting.Get(), &token);
  if (Status s =
          subscribe(startingAdded, [view, token] { (void)view->remove_NavigationStarting(token); });
      !s)
    return s;

  auto loading = ContentLoading::make(
      [this](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) -> HRESULT {
        const std::string committed = url();
        // Until the page is brought back, what commits is the runtime's error page.
        if (!lost_) committedUrl_ = committed;
        closeAsked_ = false;
        // A document that commits is one the renderer runs.
        if (unresponsive_) onResponsive();
        if (events_.documentCommitted) run([&] { events_.documentCommitted(committed); });
        return S_OK;
      });
  const HRESULT loadingAdded = view->add_ContentLoading(loading.Get(), &token);
  if (Status s =
          subscribe(loadingAdded, [view, token] { (void)view->remove_ContentLoading(token); });
      !s)
    return s;

  auto completed = NavigationCompleted::make(
      [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) -> HRESULT {
        if (events_.pageLoad) run([this] { events_.pageLoad(PageLoad::Finished, url()); });
        return S_OK;
      });
  const HRESULT completedAdded = view->add_NavigationCompleted(completed.Get(), &token);
  if (Status s = subscribe(completedAdded,
                           [view, token] { (void)view->remove_NavigationCompleted(token); });
      !s)
    return s;

  // Links with a target and window.open: handled, so no window and no external browser.
  auto newWindow = NewWindowRequested::make(
      [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
        (void)args->put_Handled(TRUE);
        return S_OK;
      });
  const HRESULT newWindowAdded = view->add_NewWindowRequested(newWindow.Get(), &token);
  if (Status s = subscribe(newWindowAdded,
                           [view, token] { (void)view->remove_NewWindowRequested(token); });
      !s)
    return s;

  auto failed = ProcessFailed::make(
      [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
        onProcessFailed(args);
        return S_OK;
      });
  const HRESULT failedAdded = view->add_ProcessFailed(failed.Get(), &token);
  if (Status s = subscribe(failedAdded, [view, token] { (void)view->remove_ProcessFailed(token); });
      !s)
    return s;

  // With the page focused, keys go to the runtime's input windows, past the host's loop; the
  // runtime offers the ones that may be shortcuts here first.
  auto keys = AcceleratorKeyPressed::make(
      [this](ICoreWebView2Controller*,
             ICoreWebView2AcceleratorKeyPressedEventArgs* args) -> HRESULT {
        onAcceleratorKey(args);
        return S_OK;
      });
  ICoreWebView2Controller* controller = controller_.Get();
  const HRESULT keysAdded = controller->add_AcceleratorKeyPressed(keys.Get(), &token);
  if (Status s =
          subscribe(keysAdded,
                    [controller, token] { (void)controller->remove_AcceleratorKeyPressed(token); });
      !s)
    return s;

  auto closeRequested = WindowCloseRequested::make([this](ICoreWebView2*, IUnknown*) -> HRESULT {
    onClosedByPage();
    return S_OK;
  });
  const HRESULT closeAdded = view->add_WindowCloseRequested(closeRequested.Get(), &token);
  return subscribe(closeAdded, [view, token] { (void)view->remove_WindowCloseRequested(token); });
}

// parent_ is set when the subclass was really installed, so close() does not remove one that was
// never there. The subclass holds a plain pointer to this object and therefore has to be removed
// before the object goes.
void WebView2WebView::followParent(HWND parent) {
  if (SetWindowSubclass(parent, &WebView2WebView::parentProcedure, kParentSubclassId,
                        reinterpret_cast<DWORD_PTR>(this))) {
    parent_ = parent;
  }
}

// Callers pass lambdas that capture their locals by reference, and onNavigationStarting() reads
// allow straight afterwards, so a guard has to call the handler before it returns.
void WebView2WebView::run(const std::function<void()>& handler) {
  if (host_.guard) {
    host_.guard(handler);
  } else {
    handler();
  }
}

// Takes a deferral so that the host can answer after this callback has returned. Returning before
// that leaves the request to the runtime; once PendingRequest exists, the reply is its business.
void WebView2WebView::onResourceRequested(ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(&request)) || !request) return;
  HttpRequest http = readResourceRequest(request.Get(), maxIncomingBytes_);
  const std::optional<std::string> scheme = schemeOfUrl(http.url, protocol_, schemes_);
  if (!scheme) return;  // not one of the host's: the runtime goes on with it
  ComPtr<ICoreWebView2Deferral> deferral;
  if (FAILED(args->GetDeferral(&deferral)) || !deferral) return;
  auto pending =
      std::make_shared<PendingRequest>(host_.loop, environment_, args, std::move(deferral));
  EventLoop& loop = host_.loop;
  // Copies of the responder share one PendingRequest, so the first answer counts, and the 500 goes
  // out when the last copy is dropped unused. It captures the loop rather than this object, so an
  // answer does not depend on the web view still existing.
  HttpResponder respond = [pending, &loop](HttpResponse response) {
    if (loop.isMainThread()) {
      pending->answer(response);
      return;
    }
    // Refused once the loop has ended; the process is then on its way out.
    (void)loop.post([pending, response = std::move(response)] { pending->answer(response); });
  };
  if (!events_.schemeRequest) return;  // the dropped request answers for itself
  run([&] { events_.schemeRequest(*scheme, std::move(http), std::move(respond)); });
}

void WebView2WebView::onMessage(ICoreWebView2WebMessageReceivedEventArgs* args, bool topDocument) {
  if (!events_.messagePosted) return;
  std::optional<std::string> text = postedText(args, maxIncomingBytes_);
  if (!text) return;  // the endpoint takes text only
  if (maxIncomingBytes_ != 0 && text->size() > maxIncomingBytes_) {
    std::fprintf(stderr, "a posted message of %zu bytes is over the limit of %zu bytes; dropped\n",
                 text->size(), maxIncomingBytes_);
    return;
  }
  // The posting document's own URL: a child frame is judged as itself, not as its parent.
  std::string source = sourceOf(args);
  run([&] { events_.messagePosted(std::move(*text), std::move(source), topDocument); });
}

void WebView2WebView::onFrameCreated(ICoreWebView2FrameCreatedEventArgs* args) {
  ComPtr<ICoreWebView2Frame> frame;
  if (FAILED(args->get_Frame(&frame)) || !frame) return;
  auto frame2 = query<ICoreWebView2Frame2>(frame.Get(), IID_ICoreWebView2Frame2);
  if (!frame2) return;
  auto message = FrameMessageReceived::make(
      [this](ICoreWebView2Frame*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
        onMessage(args, false);
        return S_OK;
      });
  EventRegistrationToken token{};
  if (FAILED(frame2->add_WebMessageReceived(message.Get(), &token))) return;
  const std::uint64_t id = ++lastFrame_;
  std::vector<Subscription>& held = frameSubscriptions_[id];
  held.push_back({[frame2, token] { (void)frame2->remove_WebMessageReceived(token); }});
  // A page that makes and drops frames all day must not grow the host's lists with them.
  auto destroyed = FrameDestroyed::make([this, id](ICoreWebView2Frame*, IUnknown*) -> HRESULT {
    forgetFrame(id);
    return S_OK;
  });
  EventRegistrationToken destroyedToken{};
  if (SUCCEEDED(frame2->add_Destroyed(destroyed.Get(), &destroyedToken))) {
    held.push_back({[frame2, destroyedToken] { (void)frame2->remove_Destroyed(destroyedToken); }});
  }
}

void WebView2WebView::forgetFrame(std::uint64_t id) {
  auto found = frameSubscriptions_.find(id);
  if (found == frameSubscriptions_.end()) return;
  std::vector<Subscription> gone = std::move(found->second);
  frameSubscriptions_.erase(found);
  for (Subscription& subscription : gone) subscription.remove();
}

void WebView2WebView::removeSubscriptions() {
  std::map<std::uint64_t, std::vector<Subscription>> frames;
  frames.swap(frameSubscriptions_);
  for (auto& [id, held] : frames) {
    for (Subscription& subscription : held) subscription.remove();
  }
  std::vector<Subscription> all;
  all.swap(subscriptions_);
  for (Subscription& subscription : all) subscription.remove();
}

// Without a navigationRequested handler the navigation is allowed. A cancelled one returns early,
// so Started is reported for accepted navigations alone. If the address cannot be read, the
// handler is asked about an empty string.
void WebView2WebView::onNavigationStarting(ICoreWebView2NavigationStartingEventArgs* args) {
  LPWSTR uri = nullptr;
  const std::string target = SUCCEEDED(args->get_Uri(&uri)) ? takeCoTaskText(uri) : "";
  bool allow = true;
  if (events_.navigationRequested) run([&] { allow = events_.navigationRequested(target); });
  if (!allow) {
    (void)args->put_Cancel(TRUE);
    return;
  }
  if (events_.pageLoad) run([&] { events_.pageLoad(PageLoad::Started, target); });
}

void WebView2WebView::onClosedByPage() {
  // The page closed itself: the web view and its container go, the window stays.
  std::function<void()> closed = events_.closedByPage;
  // The handler was copied out first, so the copy is independent of the member during the
  // teardown. After close(), evaluate() does nothing and url(), position() and size() return empty
  // values.
  close();
  if (closed) run(closed);
}

void WebView2WebView::onAcceleratorKey(ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
  if (!host_.accelerators || !container_) return;
  COREWEBVIEW2_KEY_EVENT_KIND kind{};
  UINT key = 0;
  INT keyData = 0;
  if (FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&key)) ||
      FAILED(args->get_KeyEventLParam(&keyData))) {
    return;
  }
  UINT message = 0;
  if (kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN) {
    message = WM_KEYDOWN;
  } else if (kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN) {
    message = WM_SYSKEYDOWN;
  } else {
    return;  // shortcuts act on the key going down
  }
  // The message the key would have been had the host's loop got it: addressed inside the
  // window, so that the menus find the bar of the window it belongs to.
  MSG keyMessage{};
  keyMessage.hwnd = container_;
  keyMessage.message = message;
  keyMessage.wParam = key;
  keyMessage.lParam = static_cast<LPARAM>(keyData);
  keyMessage.time = static_cast<DWORD>(GetMessageTime());
  // A key no shortcut took stays the page's and the browser's (copy, find, reload...).
  if (host_.accelerators(keyMessage)) (void)args->put_Handled(TRUE);
}

void WebView2WebView::evaluate(const std::string& script, const std::string& documentUrl) {
  if (!webview_) return;
  const std::optional<std::string> guarded = scriptForDocument(script, documentUrl);
  if (!guarded) return;
  auto ignored = ScriptExecuted::make([](HRESULT, LPCWSTR) -> HRESULT { return S_OK; });
  (void)webview_->ExecuteScript(toUtf16(*guarded).c_str(), ignored.Get());
}

std::string WebView2WebView::url() const {
  LPWSTR source = nullptr;
  if (!webview_ || FAILED(webview_->get_Source(&source))) return {};
  return takeCoTaskText(source);
}

PhysicalPosition WebView2WebView::position() const {
  if (!container_) return {};
  RECT area{};
  GetWindowRect(container_, &area);
  // GetWindowRect() gives screen coordinates, so the corner is converted to the parent's client
  // area. A container at screen 108, 131 in a parent whose client area starts there yields 0, 0.
  POINT corner{area.left, area.top};
  if (parent_) ScreenToClient(parent_, &corner);
  return {corner.x, corner.y};
}

PhysicalSize WebView2WebView::size() const {
  if (!container_) return {};
  RECT area{};
  GetClientRect(container_, &area);
  // A negative difference would wrap in the unsigned type, -1 becoming 4294967295, so it is raised
  // to 0 first.
  return {static_cast<std::uint32_t>(std::max<LONG>(area.right - area.left, 0)),
          static_cast<std::uint32_t>(std::max<LONG>(area.bottom - area.top, 0))};
}

void WebView2WebView::fillParent() {
  HWND parent = container_ ? GetParent(container_) : nullptr;
  if (!parent) return;
  RECT area{};
  GetClientRect(parent, &area);
  MoveWindow(container_, 0, 0, area.right - area.left, area.bottom - area.top, TRUE);
}

// Does nothing until both the controller and the container exist, because WM_SIZE can arrive while
// makeController() is still waiting.
void WebView2WebView::fitToContainer() {
  if (!controller_ || !container_) return;
  RECT area{};
  GetClientRect(container_, &area);
  (void)controller_->put_Bounds(area);
}

LRESULT CALLBACK WebView2WebView::containerProcedure(HWND window, UINT message, WPARAM wParam,
                                                     LPARAM lParam) {
  auto* self = reinterpret_cast<WebView2WebView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && message == WM_SIZE) self->fitToContainer();
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK WebView2WebView::parentProcedure(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<WebView2WebView*>(data);
  switch (message) {
    case WM_SIZE:
      self->fillParent();
      break;
    case WM_MOVE:
    case WM_MOVING:
      if (self->controller_) (void)self->controller_->NotifyParentWindowPositionChanged();
      break;
    case WM_SETFOCUS:
      if (self->controller_) {
        (void)self->controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
      }
      break;
    case WM_CLOSE: {
      // The core decides first (it may close at once); a page that holds the close but does
      // not answer cannot keep the window: the user is asked.
      const std::weak_ptr<char> alive = self->life_;
      self->closeAsked_ = true;
      const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
      if (!alive.expired() && IsWindow(window) && self->unresponsive_ && !self->asking_) {
        self->asking_ = PageFailure::NotRespondingOnClose;
        self->later([self] { self->askNotResponding(PageFailure::NotRespondingOnClose); });
      }
      return result;
    }
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace tesvine::platform::windows::webview2
