/*
 * Lets host code pass a callable wherever WebView2 expects a callback object. make() wraps the
 * callable in a Handler; WebView2 takes its own reference when the handler is passed to it and
 * later calls Invoke, which forwards the arguments and returns the callable's HRESULT. Reference
 * counting and QueryInterface come from ComObject. The aliases at the end tie each callback
 * interface to its IID and argument types, so that calling code needs only the short name.
 */
#pragma once
// A WebView2 completion or event handler made from a function: the one-method callback
// interfaces differ only in their IID and the arguments of Invoke.

#include <functional>
#include <utility>

#include "platform/windows/webview2/com_object.h"
#include "platform/windows/webview2/sdk.h"

namespace tesvine::platform::windows::webview2 {

// Args must match the parameters of the interface's Invoke exactly, or the override below does not
// compile. Iid has no such check against Interface: a wrong one compiles, and QueryInterface then
// refuses the real interface. As an example, ScriptAdded lists HRESULT and LPCWSTR, so its
// callable takes a result and a string and returns an HRESULT.
template <typename Interface, const IID* Iid, typename... Args>
class Handler final : public ComObject<Interface, Iid> {
 public:
  using Function = std::function<HRESULT(Args...)>;

  static ComPtr<Interface> make(Function function) {
    ComPtr<Interface> handler;
    // A new object already counts one reference. Attach takes that one over without adding
    // another; a plain assignment would raise the count to two and the handler would never be
    // freed.
    handler.Attach(new Handler(std::move(function)));
    return handler;
  }

  // Interface pointers among the arguments are borrowed for the length of the call; a callable
  // that keeps one for later must take its own reference.
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    // Kept alive for the call: a handler may drop the last reference to itself.
    Function function = function_;
    // From here on only the local copy and the arguments may be used, since the call can delete
    // this object. An empty function counts as success.
    return function ? function(args...) : S_OK;
  }

 private:
  // Private, so handlers come from make() and live on the heap, as Release() ends with a delete.
  explicit Handler(Function function) : function_(std::move(function)) {}
  // Whatever the callable captures lives at least as long as the handler. Capturing a strong
  // reference to the object the handler is registered on makes a cycle that lasts until the
  // handler is removed.
  Function function_;
};

using EnvironmentCompleted =
    Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
            &IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
            ICoreWebView2Environment*>;
using ControllerCompleted = Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                    &IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                    HRESULT, ICoreWebView2Controller*>;
using ScriptAdded = Handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                            &IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                            HRESULT, LPCWSTR>;
using ScriptExecuted = Handler<ICoreWebView2ExecuteScriptCompletedHandler,
                               &IID_ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;
using ResourceRequested = Handler<ICoreWebView2WebResourceRequestedEventHandler,
                                  &IID_ICoreWebView2WebResourceRequestedEventHandler,
                                  ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*>;
using MessageReceived = Handler<ICoreWebView2WebMessageReceivedEventHandler,
                                &IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                ICoreWebView2WebMessageReceivedEventArgs*>;
using FrameMessageReceived =
    Handler<ICoreWebView2FrameWebMessageReceivedEventHandler,
            &IID_ICoreWebView2FrameWebMessageReceivedEventHandler, ICoreWebView2Frame*,
            ICoreWebView2WebMessageReceivedEventArgs*>;
using FrameCreated =
    Handler<ICoreWebView2FrameCreatedEventHandler, &IID_ICoreWebView2FrameCreatedEventHandler,
            ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs*>;
using NavigationStarting = Handler<ICoreWebView2NavigationStartingEventHandler,
                                   &IID_ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                                   ICoreWebView2NavigationStartingEventArgs*>;
using NavigationCompleted = Handler<ICoreWebView2NavigationCompletedEventHandler,
                                    &IID_ICoreWebView2NavigationCompletedEventHandler,
                                    ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>;
using ContentLoading =
    Handler<ICoreWebView2ContentLoadingEventHandler, &IID_ICoreWebView2ContentLoadingEventHandler,
            ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*>;
using NewWindowRequested = Handler<ICoreWebView2NewWindowRequestedEventHandler,
                                   &IID_ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                   ICoreWebView2NewWindowRequestedEventArgs*>;
using ProcessFailed =
    Handler<ICoreWebView2ProcessFailedEventHandler, &IID_ICoreWebView2ProcessFailedEventHandler,
            ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;
using WindowCloseRequested =
    Handler<ICoreWebView2WindowCloseRequestedEventHandler,
            &IID_ICoreWebView2WindowCloseRequestedEventHandler, ICoreWebView2*, IUnknown*>;

using AcceleratorKeyPressed =
    Handler<ICoreWebView2AcceleratorKeyPressedEventHandler,
            &IID_ICoreWebView2AcceleratorKeyPressedEventHandler, ICoreWebView2Controller*,
            ICoreWebView2AcceleratorKeyPressedEventArgs*>;
using FrameDestroyed =
    Handler<ICoreWebView2FrameDestroyedEventHandler, &IID_ICoreWebView2FrameDestroyedEventHandler,
            ICoreWebView2Frame*, IUnknown*>;

}  // namespace tesvine::platform::windows::webview2
