#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/direct_call/calls_in_flight.h"
#include "platform/gtk/direct_call/direct_call_socket.h"
#include "platform/gtk/glib/glib_ownership.h"
#include "platform/gtk/glib/glib_signals.h"
#include "platform/gtk/gtk_event_loop.h"
#include "platform/gtk/web_view/crash_message.h"
#include "platform/gtk/web_view/crash_recovery.h"
#include "platform/gtk/web_view/web_context_store.h"
#include "platform/gtk/web_view/zoom_lock.h"
#include "platform/gtk/window/file_drop_guard.h"
#include "platform/gtk/window/gtk_native_window.h"
#include "platform/native_web_view.h"
#include "support/result.h"

namespace tesvine::platform::gtk {

// A WebKitWebView filling its window.
class GtkNativeWebView final : public NativeWebView {
 public:
  static Result<std::unique_ptr<GtkNativeWebView>> create(GtkEventLoop& loop,
                                                          WebContextStore& contexts,
                                                          GtkNativeWindow& window,
                                                          const WebViewDescription& description,
                                                          WebViewEvents events);
  ~GtkNativeWebView() override;

  void evaluate(const std::string& script, const std::string& documentUrl) override;
  bool deliver(PageDelivery delivery, const std::string& documentUrl) override;
  std::string url() const override;
  PhysicalPosition position() const override;
  PhysicalSize size() const override;

  // The engine's view; null once it has been destroyed.
  WebKitWebView* view() const { return view_; }

 private:
  GtkNativeWebView(GtkEventLoop& loop, WebContextStore& contexts, WebViewEvents events);

  void addStartScripts(const std::vector<StartScript>& scripts);
  void connectSignals();
  void handleSchemeRequest(WebKitURISchemeRequest* request);
  void forgetView();
  // The socket of the page's current web process, while it is open.
  DirectCallSocket* pushSocket() const;
  const std::optional<std::string>& placeOf(const std::string& documentUrl);
  void reportCommitted(WebKitWebView* view);
  void processEnded(WebKitWebProcessTerminationReason reason);
  void showCrashMessage();
  void takeCallWithReply(const char* chars, std::size_t length,
                         std::optional<std::vector<std::uint8_t>> body, MessageReplier replier);
  void openCallSocket(WebKitUserMessage* request);
  int scale() const;

  static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static void onClose(WebKitWebView* view, gpointer self);
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void onViewDestroyed(GtkWidget* widget, gpointer self);
  static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                     gpointer self);
  static void onMessage(WebKitUserContentManager* manager, WebKitJavascriptResult* result,
                        gpointer self);
  static gboolean onUserMessage(WebKitWebView* view, WebKitUserMessage* message, gpointer self);
  static gboolean onMessageWithReply(WebKitUserContentManager* manager, JSCValue* value,
                                     WebKitScriptMessageReply* reply, gpointer self);

  GtkEventLoop& loop_;
  WebContextStore& contexts_;
  WebViewEvents events_;

  GObjectRef<WebKitWebContext> context_;
  GObjectRef<WebKitUserContentManager> content_;
  WebKitWebView* view_ = nullptr;  // owned by its window; null once destroyed
  SignalConnections contentSignals_;
  SignalConnections viewSignals_;
  std::unique_ptr<FileDropGuard> dropGuard_;
  std::unique_ptr<ZoomLock> zoomLock_;
  std::size_t maxIncomingBytes_ = 0;
  bool directCalls_ = false;  // calls sent by the web-process module are taken
  // The sockets of the module in each web process that showed this view's pages (the engine
  // may move a page to a new process on navigation).
  std::vector<std::shared_ptr<DirectCallSocket>> callSockets_;
  // The place of the document the host named last (see placeOf).
  std::string placeUrl_;
  std::optional<std::string> place_;
  // The calls taken from script messages with a reply and from the module's user messages.
  // Far above what a page has waiting at once (ten thousand calls in one go are answered as
  // they come), far below what would strain the shell.
  CallsInFlight callsInFlight_{16384, std::size_t{256} << 20};
  // What to load when the web process ends, and whether to.
  CrashRecovery recovery_;
  std::unique_ptr<CrashMessage> crashMessage_;  // made when first shown
  // The script context of the last message with a reply. The engine hands every message in
  // the same shared context; holding it keeps its wrapper alive from one message to the next
  // instead of making and dropping one per message.
  GObjectRef<JSCContext> replyContext_;
};

}  // namespace tesvine::platform::gtk
