/*
 * Plays the WebView2 runtime for tests: COM objects write the calls they get into a recording and
 * follow the test's plan for results and delivery. An environment leads to a controller and that
 * to a web view, whose registered handlers are then raised by page-side methods such as request()
 * and navigate(). Completions that are not immediate travel through a message-only window, so the
 * runtime's thread has to pump messages before they arrive. The objects find the recording through
 * one shared pointer, and several keep a plain reference to the runtime, which must outlive them.
 */
#include "fake_runtime.h"

#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/windows/webview2/utf16.h"

namespace tesvine::platform::windows::webview2::fake {
namespace {

// Set by the FakeRuntime constructor and cleared by its destructor. Settings, argument and frame
// objects hold no runtime of their own and reach the recording through this pointer. A runtime
// made while another is alive takes it over.
Recording* current = nullptr;  // the recording of the runtime alive now

// Entries keep the order of the calls and carry their arguments as text, for example
// "Settings.put_IsScriptEnabled(true)". With no runtime alive the entry is dropped, so an object
// that outlasts the recording can still be called.
void record(std::string call) {
  if (current) current->calls.push_back(std::move(call));
}

std::string flag(BOOL value) {
  return value ? "true" : "false";
}

// COM strings that a callee returns are freed by the caller with CoTaskMemFree, so they must come
// from this allocator. The size counts the terminator: L"ab" takes (2 + 1) * 2 = 6 bytes. A failed
// allocation gives null.
LPWSTR coText(const std::wstring& text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (copy) std::memcpy(copy, text.c_str(), bytes);
  return copy;
}

// Null becomes an empty string, so the recording does not tell a null argument from an empty one.
std::string narrow(LPCWSTR text) {
  return text ? toUtf8(text) : std::string();
}

// Reference counting and QueryInterface for one fake object answering `Iids`.
template <typename Stub>
class Com : public Stub {
 public:
  // The list decides which interface versions a caller can get. An interface the stub implements
  // but the list leaves out is refused by QueryInterface, which is how webViewInterfaces() plays
  // an older runtime.
  explicit Com(std::vector<const IID*> iids) : iids_(std::move(iids)) {}
  virtual ~Com() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    bool known = IsEqualIID(riid, IID_IUnknown);
    for (const IID* iid : iids_) known = known || IsEqualIID(riid, *iid);
    if (!known) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<Stub*>(this);
    // The caller gets a reference of its own and has to release it.
    this->AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    // The destructor is virtual, so this frees the derived fake as a whole. Nothing may touch
    // members afterwards, which is why the count is returned from a local.
    if (left == 0) delete this;
    return left;
  }

 private:
  std::vector<const IID*> iids_;
  // An object is born with one reference, owned by whoever made it; make() hands that one to a
  // ComPtr.
  std::atomic<ULONG> references_{1};
};

// Attach takes over the reference the object was born with. Plain assignment would add a second
// one that nobody releases, and the object would leak. Callers that fill an out parameter use
// Detach() to pass this one reference on.
template <typename T, typename... Args>
ComPtr<T> make(Args&&... args) {
  ComPtr<T> object;
  object.Attach(new T(std::forward<Args>(args)...));
  return object;
}

// The handlers of one event, by token.
template <typename Handler>
class Subscribers {
 public:
  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    if (!handler || !token) return E_POINTER;
    // Tokens count up from 1 and are not used again after a removal, so an old token cannot hit a
    // newer handler. Zero, the value of a token never filled in, matches no entry.
    token->value = ++last_;
    handlers_.emplace_back(token->value, handler);
    return S_OK;
  }
  HRESULT remove(EventRegistrationToken token) {
    // An unknown token removes nothing and still succeeds, so removing twice does no harm.
    std::erase_if(handlers_, [&](const auto& entry) { return entry.first == token.value; });
    return S_OK;
  }
  // Calls each handler registered now; one may remove itself or others meanwhile.
  template <typename... Args>
  void raise(Args... args) {
    // The copy holds references as well as pointers. A handler removed by an earlier one is
    // therefore still alive and is still called in this round, while one added meanwhile waits for
    // the next event.
    auto snapshot = handlers_;
    for (auto& entry : snapshot) entry.second->Invoke(args...);
  }
  std::size_t size() const { return handlers_.size(); }

 private:
  std::int64_t last_ = 0;
  std::vector<std::pair<std::int64_t, ComPtr<Handler>>> handlers_;
};

// Compares the whole text, with case, and takes characters other than "*" literally. For "a*" and
// "abc" the a's match, then the star tries to leave "bc", "c" and at last "" for the empty rest of
// the pattern, which fits.
bool matches(std::wstring_view pattern, std::wstring_view text) {
  // The runtime's filters: "*" stands for any run of characters.
  if (pattern.empty()) return text.empty();
  if (pattern.front() == L'*') {
    // The bound is inclusive because the star may swallow the whole text, or nothing of an empty
    // one: "a*" also matches "a".
    for (std::size_t skip = 0; skip <= text.size(); ++skip) {
      if (matches(pattern.substr(1), text.substr(skip))) return true;
    }
    return false;
  }
  return !text.empty() && pattern.front() == text.front() &&
         matches(pattern.substr(1), text.substr(1));
}

// Settings are recorded but not stored. A getter answers TRUE whatever was put before, so a test
// checks a setting by its entry in the recording and not by reading it back.
class FakeSettings final : public Com<Stub_ICoreWebView2Settings9> {
 public:
  FakeSettings()
      : Com({&IID_ICoreWebView2Settings, &IID_ICoreWebView2Settings2, &IID_ICoreWebView2Settings3,
             &IID_ICoreWebView2Settings4, &IID_ICoreWebView2Settings5, &IID_ICoreWebView2Settings6,
             &IID_ICoreWebView2Settings7, &IID_ICoreWebView2Settings8,
             &IID_ICoreWebView2Settings9}) {}

// Writes the recording setter and the getter of one BOOL property. The name is pasted into both
// the method and the entry, so IsScriptEnabled set to FALSE appears as
// "Settings.put_IsScriptEnabled(false)". The getter records its call before it looks at the
// pointer.
#define TESVINE_FAKE_FLAG(Name)                                \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override {  \
    record("Settings.put_" #Name "(" + flag(value) + ")");     \
    return S_OK;                                               \
  }                                                            \
  HRESULT STDMETHODCALLTYPE get_##Name(BOOL* value) override { \
    record("Settings.get_" #Name);                             \
    if (!value) return E_POINTER;                              \
    *value = TRUE;                                             \
    return S_OK;                                               \
  }
  TESVINE_FAKE_FLAG(IsScriptEnabled)
  TESVINE_FAKE_FLAG(IsWebMessageEnabled)
  TESVINE_FAKE_FLAG(AreDefaultScriptDialogsEnabled)
  TESVINE_FAKE_FLAG(IsStatusBarEnabled)
  TESVINE_FAKE_FLAG(AreDevToolsEnabled)
  TESVINE_FAKE_FLAG(AreDefaultContextMenusEnabled)
  TESVINE_FAKE_FLAG(AreHostObjectsAllowed)
  TESVINE_FAKE_FLAG(IsZoomControlEnabled)
  TESVINE_FAKE_FLAG(IsBuiltInErrorPageEnabled)
  TESVINE_FAKE_FLAG(AreBrowserAcceleratorKeysEnabled)
  TESVINE_FAKE_FLAG(IsPasswordAutosaveEnabled)
  TESVINE_FAKE_FLAG(IsGeneralAutofillEnabled)
  TESVINE_FAKE_FLAG(IsPinchZoomEnabled)
  TESVINE_FAKE_FLAG(IsSwipeNavigationEnabled)
  TESVINE_FAKE_FLAG(IsReputationCheckingRequired)
  TESVINE_FAKE_FLAG(IsNonClientRegionSupportEnabled)
#undef TESVINE_FAKE_FLAG

  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override {
    record("Settings.put_UserAgent(" + narrow(value) + ")");
    return S_OK;
  }
};

// Runs its callback at the first Complete() and refuses later ones. FakeResourceArgs uses it to
// mark an exchange as completed.
class FakeDeferral final : public Com<Stub_ICoreWebView2Deferral> {
 public:
  explicit FakeDeferral(std::function<void()> complete)
      : Com({&IID_ICoreWebView2Deferral}), complete_(std::move(complete)) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    record("Deferral.Complete");
    if (!complete_) return E_UNEXPECTED;  // a second completion
    // Taken out and cleared before the call, so that a Complete() made from inside the callback
    // already counts as the second. The explicit null is needed because a moved-from std::function
    // has no specified content.
    auto complete = std::move(complete_);
    complete_ = nullptr;
    complete();
    return S_OK;
  }

 private:
  std::function<void()> complete_;
};

// Carries an answer from CreateWebResourceResponse to put_Response, which copies the public fields
// into the exchange. No getter is offered to the binding.
class FakeResponse final : public Com<Stub_ICoreWebView2WebResourceResponse> {
 public:
  FakeResponse(int status, std::string headers, std::string body)
      : Com({&IID_ICoreWebView2WebResourceResponse}),
        status(status),
        headers(std::move(headers)),
        body(std::move(body)) {}
  int status;
  std::string headers;
  std::string body;
};

// Walks its own copy of the headers, so it stays valid when the request it came from is gone. It
// starts on the first header, not before it: a reader takes the current header first and then
// moves on.
class FakeIterator final : public Com<Stub_ICoreWebView2HttpHeadersCollectionIterator> {
 public:
  explicit FakeIterator(std::vector<std::pair<std::string, std::string>> headers)
      : Com({&IID_ICoreWebView2HttpHeadersCollectionIterator}), headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override {
    if (!name || !value) return E_POINTER;
    // Reached with an empty list or after the last MoveNext; both out parameters are left as they
    // were.
    if (at_ >= headers_.size()) return HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS);
    *name = coText(toUtf16(headers_[at_].first));
    *value = coText(toUtf16(headers_[at_].second));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) override {
    if (!has) return E_POINTER;
    *has = at_ < headers_.size();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has) override {
    if (!has) return E_POINTER;
    // Stops one past the last header. With two headers, MoveNext answers TRUE, then FALSE, and
    // stays at FALSE however often it is called.
    if (at_ < headers_.size()) ++at_;
    *has = at_ < headers_.size();
    return S_OK;
  }

 private:
  std::vector<std::pair<std::string, std::string>> headers_;
  std::size_t at_ = 0;
};

class FakeHeaders final : public Com<Stub_ICoreWebView2HttpRequestHeaders> {
 public:
  explicit FakeHeaders(std::vector<std::pair<std::string, std::string>> headers)
      : Com({&IID_ICoreWebView2HttpRequestHeaders}), headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE
  GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) override {
    if (!iterator) return E_POINTER;
    *iterator = make<FakeIterator>(headers_).Detach();
    return S_OK;
  }

 private:
  std::vector<std::pair<std::string, std::string>> headers_;
};

// Keeps the page's request as UTF-8 and hands out fresh copies on each call, so a caller owns what
// it gets and several reads give the same result.
class FakeRequest final : public Com<Stub_ICoreWebView2WebResourceRequest> {
 public:
  FakeRequest(std::string method, std::string url,
              std::vector<std::pair<std::string, std::string>> headers,
              std::optional<std::string> body)
      : Com({&IID_ICoreWebView2WebResourceRequest}),
        method_(std::move(method)),
        url_(std::move(url)),
        headers_(std::move(headers)),
        body_(std::move(body)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    if (!uri) return E_POINTER;
    *uri = coText(toUtf16(url_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    if (!method) return E_POINTER;
    *method = coText(toUtf16(method_));
    return S_OK;
  }
  // A request without a body succeeds with a null stream, so a caller has to look at the pointer
  // and not just at the result. Each call gives a new stream that starts at the first byte.
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    if (!content) return E_POINTER;
    *content = body_ ? SHCreateMemStream(reinterpret_cast<const BYTE*>(body_->data()),
                                         static_cast<UINT>(body_->size()))
                     : nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
    if (!headers) return E_POINTER;
    *headers = make<FakeHeaders>(headers_).Detach();
    return S_OK;
  }

 private:
  std::string method_;
  std::string url_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::optional<std::string> body_;
};

// Links a request to the exchange that request() returns to the test. The answer is written into
// the exchange at once, but the exchange is marked completed by the deferral, so a handler that
// takes one can answer later from the loop.
class FakeResourceArgs final : public Com<Stub_ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  FakeResourceArgs(ComPtr<FakeRequest> request, std::shared_ptr<ResourceExchange> exchange)
      : Com({&IID_ICoreWebView2WebResourceRequestedEventArgs}),
        request_(std::move(request)),
        exchange_(std::move(exchange)) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    if (!request) return E_POINTER;
    *request = request_.Get();
    request_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    record("ResourceArgs.put_Response");
    // The cast works only for responses made by FakeEnvironment, as it is not checked at run time.
    // A null response stays null through it and is caught on the next line.
    auto* fake = static_cast<FakeResponse*>(response);  // made by the fake environment
    if (!fake) return E_POINTER;
    if (exchange_->completed) return E_UNEXPECTED;  // too late: the request went on
    exchange_->answered = true;
    exchange_->status = fake->status;
    exchange_->headers = fake->headers;
    exchange_->body = fake->body;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    if (!deferral) return E_POINTER;
    exchange_->deferred = true;
    // The callback shares the exchange instead of pointing to these arguments, since a deferral is
    // normally completed after the event's arguments are gone.
    auto exchange = exchange_;
    *deferral = make<FakeDeferral>([exchange] { exchange->completed = true; }).Detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
    if (!context) return E_POINTER;
    *context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH;
    return S_OK;
  }

 private:
  ComPtr<FakeRequest> request_;
  std::shared_ptr<ResourceExchange> exchange_;
};

// Gives one message in both forms the binding may ask for. The text hi is returned as hi by
// TryGetWebMessageAsString and as "hi", with the quotes, by get_WebMessageAsJson. The text must be
// valid UTF-8, because dump() throws on anything else.
class FakeMessageArgs final : public Com<Stub_ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  FakeMessageArgs(std::string text, std::string source)
      : Com({&IID_ICoreWebView2WebMessageReceivedEventArgs}),
        text_(std::move(text)),
        source_(std::move(source)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
    if (!source) return E_POINTER;
    *source = coText(toUtf16(source_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override {
    if (!json) return E_POINTER;
    *json = coText(toUtf16(nlohmann::json(text_).dump()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override {
    if (!text) return E_POINTER;
    *text = coText(toUtf16(text_));
    return S_OK;
  }

 private:
  std::string text_;
  std::string source_;
};

class FakeNavigationArgs final : public Com<Stub_ICoreWebView2NavigationStartingEventArgs> {
 public:
  explicit FakeNavigationArgs(std::string uri)
      : Com({&IID_ICoreWebView2NavigationStartingEventArgs}), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    if (!uri) return E_POINTER;
    *uri = coText(toUtf16(uri_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    record("NavigationStartingArgs.put_Cancel(" + flag(cancel) + ")");
    cancelled = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
    if (!cancel) return E_POINTER;
    *cancel = cancelled;
    return S_OK;
  }
  // Public because navigate() reads it as soon as the handlers have returned. It starts as FALSE,
  // so a navigation nobody objects to goes on.
  BOOL cancelled = FALSE;

 private:
  std::string uri_;
};

// Collects what the handlers decide about a new window. The fields are read by requestNewWindow()
// right after the event, so a decision made later would not be seen.
class FakeNewWindowArgs final : public Com<Stub_ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit FakeNewWindowArgs(std::string uri)
      : Com({&IID_ICoreWebView2NewWindowRequestedEventArgs}), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    if (!uri) return E_POINTER;
    *uri = coText(toUtf16(uri_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    record("NewWindowRequestedArgs.put_Handled(" + flag(value) + ")");
    handled = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    if (!value) return E_POINTER;
    *value = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override {
    record("NewWindowRequestedArgs.put_NewWindow");
    // Just the fact that a window was given is kept; no reference to it is taken. Giving null
    // afterwards clears the flag again.
    gaveWindow = window != nullptr;
    return S_OK;
  }
  BOOL handled = FALSE;
  bool gaveWindow = false;

 private:
  std::string uri_;
};

class FakeProcessFailedArgs final : public Com<Stub_ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit FakeProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind)
      : Com({&IID_ICoreWebView2ProcessFailedEventArgs}), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
    if (!kind) return E_POINTER;
    *kind = kind_;
    return S_OK;
  }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

// A frame with its two events. The subscriber lists are public so that FakeCoreWebView can raise
// the frame's messages and tests can count the handlers left on it.
class FakeFrame final : public Com<Stub_ICoreWebView2Frame2> {
 public:
  FakeFrame() : Com({&IID_ICoreWebView2Frame, &IID_ICoreWebView2Frame2}) {}
  HRESULT STDMETHODCALLTYPE
  add_WebMessageReceived(ICoreWebView2FrameWebMessageReceivedEventHandler* handler,
                         EventRegistrationToken* token) override {
    record("Frame.add_WebMessageReceived");
    return messages.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override {
    record("Frame.remove_WebMessageReceived");
    return messages.remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_Destroyed(ICoreWebView2FrameDestroyedEventHandler* handler,
                                          EventRegistrationToken* token) override {
    record("Frame.add_Destroyed");
    return destroyed.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_Destroyed(EventRegistrationToken token) override {
    record("Frame.remove_Destroyed");
    return destroyed.remove(token);
  }
  HRESULT STDMETHODCALLTYPE IsDestroyed(BOOL* gone) override {
    if (!gone) return E_POINTER;
    *gone = gone_ ? TRUE : FALSE;
    return S_OK;
  }
  // The frame's document went: the runtime tells who listens, once.
  void destroy() {
    if (gone_) return;
    // Set before the handlers run, so IsDestroyed already answers TRUE inside them and a nested
    // destroy() returns at once.
    gone_ = true;
    // A handler may drop what it holds of the frame. This extra reference keeps the frame alive
    // until raise() has returned.
    ComPtr<FakeFrame> self(this);
    destroyed.raise(static_cast<ICoreWebView2Frame*>(this), static_cast<IUnknown*>(nullptr));
  }
  std::size_t handlerCount() const { return messages.size() + destroyed.size(); }
  Subscribers<ICoreWebView2FrameWebMessageReceivedEventHandler> messages;
  Subscribers<ICoreWebView2FrameDestroyedEventHandler> destroyed;

 private:
  bool gone_ = false;
};

// One key press as the controller reports it. Handlers answer through put_Handled, and pressKey()
// returns the last value put.
class FakeKeyArgs final : public Com<Stub_ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  FakeKeyArgs(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key, INT keyData)
      : Com({&IID_ICoreWebView2AcceleratorKeyPressedEventArgs}),
        kind_(kind),
        key_(key),
        keyData_(keyData) {}
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) override {
    if (!kind) return E_POINTER;
    *kind = kind_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) override {
    if (!key) return E_POINTER;
    *key = key_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* keyData) override {
    if (!keyData) return E_POINTER;
    *keyData = keyData_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
    if (!handled) return E_POINTER;
    *handled = handled_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    record("KeyArgs.put_Handled(" + flag(handled) + ")");
    handled_ = handled;
    return S_OK;
  }
  BOOL handled_ = FALSE;

 private:
  COREWEBVIEW2_KEY_EVENT_KIND kind_;
  UINT key_;
  INT keyData_;
};

// A drop target such as the runtime's input windows register: what it is given, the page
// would get.
class PageDropTarget final : public IDropTarget {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
      *object = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    return reached(effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    return reached(effect);
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    return reached(effect);
  }

 private:
  // Shared by entering, moving and dropping, each of which adds one to pageDrags; leaving does
  // not. A test that expects drags to be kept from the page can thus check that the count stays at
  // zero. The copy effect tells the source that the drop is welcome.
  HRESULT reached(DWORD* effect) {
    if (current) ++current->pageDrags;
    if (effect) *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  std::atomic<ULONG> references_{1};
};

constexpr wchar_t kInputWindowClass[] = L"Tesvine fake WebView2 input";

// The runtime's input window registers its own drop target as it is made.
LRESULT CALLBACK inputWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_CREATE arrives while CreateWindowExW is still running, so the target is in place before
  // makeInputWindow() returns. RegisterDragDrop needs OLE initialised on this thread; its result
  // is ignored, and the window is made either way.
  if (message == WM_CREATE) {
    auto* target = new PageDropTarget();
    (void)RegisterDragDrop(window, target);
    // The target was born with one reference and OLE adds its own. Giving ours up leaves OLE as
    // the owner, or frees the target here if the registration failed.
    target->Release();  // OLE holds it while it is registered
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* inputWindowClass() {
  // The static makes the registration happen once per process, since registering the same class
  // name again would fail. A failure is remembered as well, and later calls keep returning null.
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = inputWindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kInputWindowClass;
    return RegisterClassExW(&windowClass) != 0;
  }();
  return registered ? kInputWindowClass : nullptr;
}

class FakeFrameCreatedArgs final : public Com<Stub_ICoreWebView2FrameCreatedEventArgs> {
 public:
  explicit FakeFrameCreatedArgs(ComPtr<FakeFrame> frame)
      : Com({&IID_ICoreWebView2FrameCreatedEventArgs}), frame_(std::move(frame)) {}
  HRESULT STDMETHODCALLTYPE get_Frame(ICoreWebView2Frame** frame) override {
    if (!frame) return E_POINTER;
    *frame = static_cast<ICoreWebView2Frame*>(frame_.Get());
    frame_->AddRef();
    return S_OK;
  }

 private:
  ComPtr<FakeFrame> frame_;
};

}  // namespace

// The leading "!" sets these entries apart from those of the calls the fakes answer, so a test can
// look for them by the first character.
void stubCalled(const char* method) {
  record(std::string("!") + method);
}

bool Recording::called(const std::string& call) const {
  // The whole entry has to match, arguments included: "Controller.put_IsVisible(true)" is found,
  // "Controller.put_IsVisible" alone is not.
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

namespace {

// Lists what the web view admits to. Without the source kinds the list ends at ICoreWebView2_4, so
// a query for a later version fails as on an older runtime, although the object implements them.
std::vector<const IID*> webViewInterfaces(bool withSourceKinds) {
  std::vector<const IID*> iids{&IID_ICoreWebView2, &IID_ICoreWebView2_2, &IID_ICoreWebView2_3,
                               &IID_ICoreWebView2_4};
  if (!withSourceKinds) return iids;
  for (const IID* later :
       {&IID_ICoreWebView2_5, &IID_ICoreWebView2_6, &IID_ICoreWebView2_7, &IID_ICoreWebView2_8,
        &IID_ICoreWebView2_9, &IID_ICoreWebView2_10, &IID_ICoreWebView2_11, &IID_ICoreWebView2_12,
        &IID_ICoreWebView2_13, &IID_ICoreWebView2_14, &IID_ICoreWebView2_15, &IID_ICoreWebView2_16,
        &IID_ICoreWebView2_17, &IID_ICoreWebView2_18, &IID_ICoreWebView2_19, &IID_ICoreWebView2_20,
        &IID_ICoreWebView2_21, &IID_ICoreWebView2_22}) {
    iids.push_back(later);
  }
  return iids;
}

// Both sides of one web view: the COM interface the binding calls, and FakeWebView, through which
// a test acts as the page. COM references alone decide how long it lives; the pointer a test gets
// from the runtime does not keep it alive.
class FakeCoreWebView final : public Com<Stub_ICoreWebView2_22>, public FakeWebView {
 public:
  FakeCoreWebView(FakeRuntime& runtime, ComPtr<ICoreWebView2Environment> environment, HWND parent)
      : Com(webViewInterfaces(runtime.plan().offersRequestSourceKinds)),
        parent_(parent),
        runtime_(runtime),
        environment_(std::move(environment)),
        settings_(make<FakeSettings>()) {
    // The runtime stores a plain pointer, and the destructor takes it out again. Both need the
    // runtime, so no web view may be released after it.
    runtime_.addWebView(this);
  }
  ~FakeCoreWebView() override { runtime_.forgetWebView(this); }

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    if (!settings) return E_POINTER;
    *settings = settings_.Get();
    settings_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
    if (!uri) return E_POINTER;
    *uri = coText(toUtf16(source_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    record("WebView.Navigate(" + narrow(uri) + ")");
    // The call is recorded even on a closed web view, but it does not enter the list of
    // navigations.
    if (closed_) return kClosed;
    const std::string url = narrow(uri);
    runtime_.recording().navigations.push_back(url);
    source_ = url;
    // Without this part of the plan the address changes and no event is raised; the test then
    // calls navigate() itself when the page should load.
    if (runtime_.plan().loadsOnNavigate) {
      // The task owns a reference, so the web view is still there when the loop gets to it, even
      // if the binding let go meanwhile.
      ComPtr<FakeCoreWebView> self(this);
      FakeRuntime& runtime = runtime_;
      runtime_.post([self, url, &runtime] {
        // Checked again because the browser process may have failed between posting and running. A
        // navigation that a handler cancels does not reach onLoaded.
        if (self->closed_ || !self->navigate(url)) return;
        if (runtime.onLoaded) runtime.onLoaded(url);
      });
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reload() override {
    record("WebView.Reload");
    if (closed_) return kClosed;
    // Counted and nothing more: no events follow and the address stays as it is.
    ++runtime_.recording().reloads;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    record("WebView.AddScriptToExecuteOnDocumentCreated");
    runtime_.recording().scripts.push_back(narrow(script));
    if (!handler) return E_POINTER;
    // The binding may release its handler after this call returns, so the pending completion holds
    // a reference of its own.
    ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> kept(handler);
    const StepPlan step = runtime_.plan().scripts;
    // The number comes from the list just added to, so the first script gets "script-1". The id is
    // passed even when the planned result is a failure.
    const std::wstring id = L"script-" + std::to_wstring(runtime_.recording().scripts.size());
    runtime_.deliver(step, [kept, step, id] { kept->Invoke(step.result, id.c_str()); });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
    record("WebView.ExecuteScript");
    if (closed_) return kClosed;
    runtime_.recording().evaluated.push_back(narrow(script));
    if (handler) {
      ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> kept(handler);
      // A hung page accepts the script but gives no answer until recover() posts one. Otherwise
      // the answer comes through the queue, not from inside this call.
      if (hung_) {
        waiting_.push_back(kept);
      } else {
        runtime_.post([kept] { kept->Invoke(S_OK, L"null"); });
      }
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
    record("WebView.AddWebResourceRequestedFilter(" + narrow(uri) + ", " +
           std::to_string(static_cast<int>(context)) + ")");
    runtime_.recording().filters.push_back(narrow(uri));
    // Both ways to add a filter feed this one list. The context and the source kinds appear in the
    // recording but play no part in matching. A null address becomes an empty pattern, which fits
    // just an empty URL.
    filters_.push_back(uri ? uri : L"");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override {
    record("WebView.AddWebResourceRequestedFilterWithRequestSourceKinds(" + narrow(uri) + ", " +
           std::to_string(static_cast<int>(context)) + ", " +
           std::to_string(static_cast<unsigned>(kinds)) + ")");
    runtime_.recording().filters.push_back(narrow(uri));
    filters_.push_back(uri ? uri : L"");
    return S_OK;
  }

// Every event's handler interface is named after the event.
#define TESVINE_FAKE_EVENT(Name, list)                                             \
  HRESULT STDMETHODCALLTYPE add_##Name(ICoreWebView2##Name##EventHandler* handler, \
                                       EventRegistrationToken* token) override {   \
    record("WebView.add_" #Name);                                                  \
    return (list).add(handler, token);                                             \
  }                                                                                \
  HRESULT STDMETHODCALLTYPE remove_##Name(EventRegistrationToken token) override { \
    record("WebView.remove_" #Name);                                               \
    return (list).remove(token);                                                   \
  }
  // Each use ties an event to its list below. WebResourceRequested, for example, gives add_ and
  // remove_WebResourceRequested over resources_, whose handlers request() raises. The element type
  // of the list must be the handler interface named after the event, or the call to add() does not
  // compile.
  TESVINE_FAKE_EVENT(WebResourceRequested, resources_)
  TESVINE_FAKE_EVENT(WebMessageReceived, messages_)
  TESVINE_FAKE_EVENT(FrameCreated, frames_)
  TESVINE_FAKE_EVENT(NavigationStarting, starting_)
  TESVINE_FAKE_EVENT(ContentLoading, loading_)
  TESVINE_FAKE_EVENT(NavigationCompleted, completed_)
  TESVINE_FAKE_EVENT(NewWindowRequested, newWindows_)
  TESVINE_FAKE_EVENT(WindowCloseRequested, closes_)
  TESVINE_FAKE_EVENT(ProcessFailed, failures_)
#undef TESVINE_FAKE_EVENT

  // The page's side.
  std::shared_ptr<ResourceExchange> request(
      const std::string& method, const std::string& url,
      const std::vector<std::pair<std::string, std::string>>& headers,
      std::optional<std::string> body) override {
    // Null tells the test that no filter covers the URL and the binding was not asked. Otherwise
    // the handlers run before this returns, and the exchange shows what they did. If it was
    // deferred, the caller has to pump the loop until completed is set.
    const std::wstring wide = toUtf16(url);
    const bool filtered = std::any_of(filters_.begin(), filters_.end(),
                                      [&](const std::wstring& f) { return matches(f, wide); });
    if (!filtered) return nullptr;
    auto exchange = std::make_shared<ResourceExchange>();
    auto args =
        make<FakeResourceArgs>(make<FakeRequest>(method, url, headers, std::move(body)), exchange);
    ComPtr<ICoreWebView2> self(this);
    resources_.raise(self.Get(),
                     static_cast<ICoreWebView2WebResourceRequestedEventArgs*>(args.Get()));
    return exchange;
  }
  void postMessage(const std::string& text, const std::string& source) override {
    auto args = make<FakeMessageArgs>(text, source);
    ComPtr<ICoreWebView2> self(this);
    messages_.raise(self.Get(), static_cast<ICoreWebView2WebMessageReceivedEventArgs*>(args.Get()));
  }
  void postMessageFromFrame(const std::string& text, const std::string& source) override {
    // Each call announces a frame of its own. The creation event comes first because a binding
    // subscribes to the frame's messages while handling it; raised the other way round, the
    // message would find no handler.
    auto frame = make<FakeFrame>();
    // Kept so that destroyFrames() can end the frame later and frameHandlerCount() can see what is
    // still registered on it.
    frameList_.push_back(frame);
    auto created = make<FakeFrameCreatedArgs>(frame);
    ComPtr<ICoreWebView2> self(this);
    frames_.raise(self.Get(), static_cast<ICoreWebView2FrameCreatedEventArgs*>(created.Get()));
    auto args = make<FakeMessageArgs>(text, source);
    frame->messages.raise(static_cast<ICoreWebView2Frame*>(frame.Get()),
                          static_cast<ICoreWebView2WebMessageReceivedEventArgs*>(args.Get()));
  }
  bool navigate(const std::string& url) override {
    auto args = make<FakeNavigationArgs>(url);
    ComPtr<ICoreWebView2> self(this);
    starting_.raise(self.Get(), static_cast<ICoreWebView2NavigationStartingEventArgs*>(args.Get()));
    // A cancelled navigation ends here, with the address unchanged and neither of the two later
    // events raised.
    if (args->cancelled) return false;
    // Set before the events, so a handler that asks for the source while content loads gets the
    // new address. Those events carry null arguments, so they suit only handlers that do not read
    // them.
    source_ = url;
    loading_.raise(self.Get(), static_cast<ICoreWebView2ContentLoadingEventArgs*>(nullptr));
    completed_.raise(self.Get(), static_cast<ICoreWebView2NavigationCompletedEventArgs*>(nullptr));
    return true;
  }
  bool requestNewWindow(const std::string& url, bool* gaveWindow) override {
    auto args = make<FakeNewWindowArgs>(url);
    ComPtr<ICoreWebView2> self(this);
    newWindows_.raise(self.Get(),
                      static_cast<ICoreWebView2NewWindowRequestedEventArgs*>(args.Get()));
    if (gaveWindow) *gaveWindow = args->gaveWindow;
    // The handlers have run by now, so both answers are final. A caller that does not care about
    // the window passes null for gaveWindow.
    return args->handled;
  }
  void closeByPage() override {
    ComPtr<ICoreWebView2> self(this);
    closes_.raise(self.Get(), static_cast<IUnknown*>(nullptr));
  }
  void failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND kind) override {
    ComPtr<FakeCoreWebView> self(this);  // a handler may close the web view meanwhile
    // Set before the failure is reported: a handler that tries to navigate, reload or run a script
    // gets kClosed, as with a browser process that is gone.
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) closed_ = true;
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) {
      // The hung renderer is gone, so the scripts waiting for it are dropped without an answer,
      // and scripts run from now on are answered normally.
      hung_ = false;
      waiting_.clear();
    }
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) {
      // The new renderer is on its way to the error page as the failure is reported.
      runtime_.post([self] {
        if (self->closed_) return;
        // This task was queued before the handlers of the failure ran. A load that a handler
        // starts with Navigate() is queued behind it, so the error page comes first and the
        // handler's page last.
        self->source_ = kErrorPage;
        self->loading_.raise(static_cast<ICoreWebView2*>(self.Get()),
                             static_cast<ICoreWebView2ContentLoadingEventArgs*>(nullptr));
        self->completed_.raise(static_cast<ICoreWebView2*>(self.Get()),
                               static_cast<ICoreWebView2NavigationCompletedEventArgs*>(nullptr));
      });
    }
    auto args = make<FakeProcessFailedArgs>(kind);
    failures_.raise(static_cast<ICoreWebView2*>(this),
                    static_cast<ICoreWebView2ProcessFailedEventArgs*>(args.Get()));
  }
  void hang() override {
    hung_ = true;
  }
  void recover() override {
    hung_ = false;
    // Posted in the order the scripts came, so the handlers run from the loop and not inside
    // recover(). The result "0" differs from the "null" of a page that was not hung. Each task has
    // its own reference, which lets the list be cleared at once.
    for (auto& kept : waiting_) runtime_.post([kept] { kept->Invoke(S_OK, L"0"); });
    waiting_.clear();
  }
  std::string source() const override {
    return source_;
  }
  void destroyFrames() override {
    auto frames = frameList_;  // a handler may announce another frame meanwhile
    // Destroyed frames stay in the list. A second round does not report them again, and handlers
    // left on them still count in frameHandlerCount().
    for (auto& frame : frames) frame->destroy();
  }
  std::size_t frameHandlerCount() const override {
    std::size_t count = 0;
    for (const auto& frame : frameList_) count += frame->handlerCount();
    return count;
  }
  // The key data has the repeat count 1 in its low bits and the scan code from bit 16 up: scan
  // code 0x1C gives 0x001C0001. Handlers get a null controller as sender. Returns whether one of
  // them claimed the key.
  bool pressKey(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key) override {
    // The key's data as the keyboard gives it: its scan code, one press.
    const INT keyData = 1 | static_cast<INT>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC) << 16);
    auto args = make<FakeKeyArgs>(kind, key, keyData);
    keys_.raise(static_cast<ICoreWebView2Controller*>(nullptr),
                static_cast<ICoreWebView2AcceleratorKeyPressedEventArgs*>(args.Get()));
    return args->handled_ != FALSE;
  }
  HWND makeInputWindow() override {
    const wchar_t* windowClass = inputWindowClass();
    // Null when the class could not be registered or the parent is already destroyed. The window
    // takes the parent's client size once and does not follow later changes.
    if (!windowClass || !IsWindow(parent_)) return nullptr;
    RECT area{};
    GetClientRect(parent_, &area);
    return CreateWindowExW(0, windowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, area.right,
                           area.bottom, parent_, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  // Key events belong to the controller's interface, but the list lives here because pressKey() is
  // on the page's side. FakeController adds and removes its handlers through this.
  Subscribers<ICoreWebView2AcceleratorKeyPressedEventHandler>& keys() {
    return keys_;
  }
  std::size_t handlerCount() const override {
    // Covers the web view and the controller's keys; handlers on frames are counted apart. After a
    // teardown, zero means that each handler was removed again.
    return resources_.size() + messages_.size() + frames_.size() + starting_.size() +
           loading_.size() + completed_.size() + newWindows_.size() + closes_.size() +
           failures_.size() + keys_.size();
  }

 private:
  // What a closed web view answers: HRESULT_FROM_WIN32(ERROR_INVALID_STATE).
  static constexpr HRESULT kClosed = static_cast<HRESULT>(0x8007139FL);
  // An address of its own, so a test can tell the error page from a page the application asked
  // for.
  static constexpr const char* kErrorPage = "about:blank#error-page";
  HWND parent_;
  std::vector<ComPtr<FakeFrame>> frameList_;
  Subscribers<ICoreWebView2AcceleratorKeyPressedEventHandler> keys_;
  // Set when the browser process fails and not reset afterwards.
  bool closed_ = false;
  bool hung_ = false;
  // Handlers of scripts run while the page hangs; emptied by recover() or by the exit of the
  // renderer.
  std::vector<ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>> waiting_;
  Subscribers<ICoreWebView2ProcessFailedEventHandler> failures_;
  FakeRuntime& runtime_;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<FakeSettings> settings_;
  std::string source_;
  std::vector<std::wstring> filters_;
  Subscribers<ICoreWebView2WebResourceRequestedEventHandler> resources_;
  Subscribers<ICoreWebView2WebMessageReceivedEventHandler> messages_;
  Subscribers<ICoreWebView2FrameCreatedEventHandler> frames_;
  Subscribers<ICoreWebView2NavigationStartingEventHandler> starting_;
  Subscribers<ICoreWebView2ContentLoadingEventHandler> loading_;
  Subscribers<ICoreWebView2NavigationCompletedEventHandler> completed_;
  Subscribers<ICoreWebView2NewWindowRequestedEventHandler> newWindows_;
  Subscribers<ICoreWebView2WindowCloseRequestedEventHandler> closes_;
};

class FakeController final : public Com<Stub_ICoreWebView2Controller4> {
 public:
  FakeController(FakeRuntime& runtime, ComPtr<FakeCoreWebView> webview)
      : Com({&IID_ICoreWebView2Controller, &IID_ICoreWebView2Controller2,
             &IID_ICoreWebView2Controller3, &IID_ICoreWebView2Controller4}),
        runtime_(runtime),
        webview_(std::move(webview)) {}
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) override {
    if (!webview) return E_POINTER;
    // The state after Close(). A web view pointer taken earlier still works, as it has its own
    // reference.
    if (!webview_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    *webview = static_cast<ICoreWebView2*>(static_cast<Stub_ICoreWebView2_22*>(webview_.Get()));
    (*webview)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    record("Controller.put_IsVisible(" + flag(visible) + ")");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    // The size is recorded and the position is not: left 10, top 20, right 810, bottom 620 gives
    // "800x600".
    record("Controller.put_Bounds(" + std::to_string(bounds.right - bounds.left) + "x" +
           std::to_string(bounds.bottom - bounds.top) + ")");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    record("Controller.MoveFocus(" + std::to_string(static_cast<int>(reason)) + ")");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
    record("Controller.NotifyParentWindowPositionChanged");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) override {
    record("Controller.put_AllowExternalDrop(" + flag(allow) + ")");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                            EventRegistrationToken* token) override {
    record("Controller.add_AcceleratorKeyPressed");
    if (!webview_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    return webview_->keys().add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) override {
    record("Controller.remove_AcceleratorKeyPressed");
    // Succeeds after Close() too, so a teardown may remove its handler after closing. Adding one
    // then fails.
    return webview_ ? webview_->keys().remove(token) : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    record("Controller.Close");
    // Counted on each call, so closing twice shows as 2 in the recording.
    ++runtime_.recording().controllersClosed;
    // Gives up the controller's reference. If it was the last, the web view is destroyed here and
    // leaves the runtime's list.
    webview_.Reset();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR colour) override {
    // In the order alpha, red, green, blue: opaque red is recorded as "255,255,0,0".
    record("Controller.put_DefaultBackgroundColor(" + std::to_string(colour.A) + "," +
           std::to_string(colour.R) + "," + std::to_string(colour.G) + "," +
           std::to_string(colour.B) + ")");
    return S_OK;
  }

 private:
  FakeRuntime& runtime_;
  ComPtr<FakeCoreWebView> webview_;
};

class FakeEnvironment final : public Com<Stub_ICoreWebView2Environment> {
 public:
  explicit FakeEnvironment(FakeRuntime& runtime)
      : Com({&IID_ICoreWebView2Environment}), runtime_(runtime) {}

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    record("Environment.CreateCoreWebView2Controller");
    if (!handler) return E_POINTER;
    // Refused at once, without calling the handler and without counting a controller.
    if (!IsWindow(parent)) return HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE);
    ++runtime_.recording().controllersCreated;
    ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> kept(handler);
    // Copied, because the plan may be changed before a posted or held completion runs.
    const StepPlan step = runtime_.plan().controller;
    ComPtr<FakeController> controller;
    // A planned failure or nullObject leaves the controller null; nullObject with a success code
    // plays a runtime that reports success and hands over nothing.
    if (!step.nullObject && SUCCEEDED(step.result)) {
      // The web view joins the runtime's list as it is made, so the test can reach it before the
      // binding's handler has run. Until then the completion keeps both objects alive.
      controller = make<FakeController>(
          runtime_,
          make<FakeCoreWebView>(runtime_, ComPtr<ICoreWebView2Environment>(this), parent));
    }
    runtime_.deliver(step,
                     [kept, step, controller] { kept->Invoke(step.result, controller.Get()); });
    // Runs after deliver(), so with immediate delivery the handler has already been called. With
    // the other kinds the test can act here, for instance destroy the parent, while the controller
    // is still on its way.
    if (runtime_.plan().whileControllerPending) runtime_.plan().whileControllerPending(parent);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override {
    record("Environment.CreateWebResourceResponse(" + std::to_string(status) + ")");
    if (!response) return E_POINTER;
    std::string body;
    if (content) {
      char chunk[4096];
      ULONG read = 0;
      // Reads from the stream's present position to its end. A body of 10000 bytes comes as 4096,
      // 4096 and 1808, and the next read gives 0. A failed read also ends the loop, and what came
      // before it is kept.
      while (SUCCEEDED(content->Read(chunk, sizeof chunk, &read)) && read > 0) {
        body.append(chunk, read);
      }
    }
    *response = make<FakeResponse>(status, narrow(headers), std::move(body)).Detach();
    return S_OK;
  }

 private:
  FakeRuntime& runtime_;
};

}  // namespace

FakeRuntime::FakeRuntime() {
  current = &recording_;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &FakeRuntime::queueProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"Tesvine fake WebView2 queue";
  // The result is ignored: a later runtime in the same process finds the class already registered,
  // and the window can be made from it all the same.
  RegisterClassExW(&windowClass);
  queue_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, nullptr);
}

FakeRuntime::~FakeRuntime() {
  // Posted tasks live on the heap and are owned by their messages, so they are run while the
  // window still exists. Held completions are then dropped without being called, which releases
  // the handlers and fakes they own. The recording goes last, so calls made during all this are
  // still noted.
  drain();
  held_.clear();
  if (queue_) DestroyWindow(queue_);
  if (current == &recording_) current = nullptr;
}

HRESULT FakeRuntime::availableBrowserVersion(std::wstring& version) {
  record("Runtime.GetAvailableCoreWebView2BrowserVersionString");
  // No version plays a machine without the runtime. The caller's string is left untouched.
  if (!version_) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  version = *version_;
  return S_OK;
}

HRESULT FakeRuntime::createEnvironment(
    const wchar_t* userDataFolder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed) {
  record("Runtime.CreateCoreWebView2EnvironmentWithOptions");
  if (!completed) return E_POINTER;
  ++recording_.environmentsCreated;
  if (userDataFolder) {
    recording_.userDataFolder = userDataFolder;
  } else {
    // Null is kept apart from an empty path: the optional is empty just when no folder was given.
    recording_.userDataFolder.reset();
  }
  if (options) {
    // The getters allocate these strings and leave them to the caller, hence the CoTaskMemFree
    // after each copy. The pointer is set to null before the next getter, so a getter that
    // succeeds without writing cannot lead to a second free. A missing value leaves the recorded
    // one as it was.
    LPWSTR text = nullptr;
    if (SUCCEEDED(options->get_AdditionalBrowserArguments(&text)) && text) {
      recording_.browserArguments = text;
      CoTaskMemFree(text);
    }
    text = nullptr;
    if (SUCCEEDED(options->get_Language(&text)) && text) {
      recording_.language = text;
      CoTaskMemFree(text);
    }
    text = nullptr;
    if (SUCCEEDED(options->get_TargetCompatibleBrowserVersion(&text)) && text) {
      recording_.targetVersion = text;
      CoTaskMemFree(text);
    }
  }
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> kept(completed);
  const StepPlan step = plan_.environment;
  ComPtr<FakeEnvironment> environment;
  if (!step.nullObject && SUCCEEDED(step.result)) environment = make<FakeEnvironment>(*this);
  // With Delivery::Twice both calls pass the same environment, since the completion is copied
  // along with its reference.
  deliver(step, [kept, step, environment] { kept->Invoke(step.result, environment.Get()); });
  return S_OK;
}

void FakeRuntime::deliver(const StepPlan& step, std::function<void()> completion) {
  switch (step.delivery) {
    case Delivery::Immediate:
      // Runs inside the binding's own call, before that call has returned its result.
      completion();
      break;
    case Delivery::Posted:
      post(std::move(completion));
      break;
    case Delivery::Twice:
      // A copy for the first message; the second may take the original function.
      post(completion);
      post(std::move(completion));
      break;
    case Delivery::Held:
      held_.push_back(std::move(completion));
      // Called once the completion is in the list, so the hook may call releaseHeld() itself.
      if (plan_.onHeld) plan_.onHeld();
      break;
  }
}

void FakeRuntime::post(std::function<void()> task) {
  // The message carries a bare pointer, and queueProcedure() becomes its owner. If posting fails,
  // nobody else will free it, so it is deleted here and the task does not run.
  auto* owned = new std::function<void()>(std::move(task));
  if (!PostMessageW(queue_, WM_APP, 0, reinterpret_cast<LPARAM>(owned))) delete owned;
}

void FakeRuntime::drain() {
  MSG message;
  // Goes on until the queue is empty, so tasks posted by the tasks it runs are carried out as
  // well.
  while (PeekMessageW(&message, queue_, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Not the fake's: left for whoever runs the loop.
      PostQuitMessage(static_cast<int>(message.wParam));
      // Without leaving the loop, the next peek would fetch the quit message just posted, again
      // and again.
      break;
    }
    DispatchMessageW(&message);
  }
}

void FakeRuntime::releaseHeld() {
  while (!held_.empty()) {
    // Taken out of the list before the call, because a completion can start a step that is held in
    // turn. That one is added at the end and released by this same loop, in order of arrival.
    auto completion = std::move(held_.front());
    held_.pop_front();
    completion();
  }
}

FakeWebView* FakeRuntime::webview() const {
  // The newest web view still alive, or null if there is none. When it goes, the one made before
  // it takes its place.
  return webviews_.empty() ? nullptr : webviews_.back();
}

void FakeRuntime::forgetWebView(FakeWebView* webview) {
  std::erase(webviews_, webview);
}

LRESULT CALLBACK FakeRuntime::queueProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == WM_APP) {
    // Takes back the ownership given up in post(), so the task is freed once it has run, even if
    // it throws.
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lParam));
    (*task)();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace tesvine::platform::windows::webview2::fake
