#include "platform/gtk/web_view/gtk_native_web_view.h"

#include <gio/gunixfdlist.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/document_origin.h"
#include "platform/gtk/direct_call/direct_call_wire.h"
#include "platform/gtk/direct_call/message_reply.h"
#include "platform/gtk/direct_call/page_push_wire.h"
#include "platform/gtk/direct_call/user_message_reply.h"
#include "platform/gtk/downloads/downloads.h"
#include "platform/gtk/web_view/scheme_exchange.h"
#include "platform/gtk/web_view/web_process_module.h"

namespace tesvine::platform::gtk {
namespace {

// `world` null: the page's own world.
void addScript(WebKitUserContentManager* content, const std::string& source, bool mainFrameOnly,
               const char* world = nullptr) {
  const auto frames =
      mainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
  GOwned<WebKitUserScript> script(
      world
          ? webkit_user_script_new_for_world(source.c_str(), frames,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                             nullptr, nullptr)
          : webkit_user_script_new(source.c_str(), frames,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

GObjectRef<WebKitSettings> makeSettings(const WebViewSettings& wanted) {
  auto settings = GObjectRef<WebKitSettings>::adopt(webkit_settings_new());
  WebKitSettings* s = settings.get();
  webkit_settings_set_enable_developer_extras(s, wanted.devtools);
  webkit_settings_set_enable_javascript(s, wanted.javascriptEnabled);
  webkit_settings_set_media_playback_requires_user_gesture(s, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);
  // A page restored from the back/forward cache would come back without the host's side of
  // its listeners (the close veto among them), which went when the next page committed.
  // Without the cache, going back loads the page anew, and it registers them again.
  webkit_settings_set_enable_page_cache(s, FALSE);
  if (wanted.userAgent) webkit_settings_set_user_agent(s, wanted.userAgent->c_str());
  return settings;
}

}  // namespace

Result<std::unique_ptr<GtkNativeWebView>> GtkNativeWebView::create(
    GtkEventLoop& loop, WebContextStore& contexts, GtkNativeWindow& window,
    const WebViewDescription& description, WebViewEvents events) {
  loop.assertMainThread();
  GtkWindow* parent = window.widget();
  if (!parent) return Error{"failed to create webview: the window is gone"};
  if (gtk_bin_get_child(GTK_BIN(parent))) {
    return Error{"failed to create webview: the window already holds a web view"};
  }
  auto context = contexts.contextFor(description.profileDirectory, description.settings.incognito,
                                     description.customSchemes);
  if (!context) return Error{context.error()};

  std::unique_ptr<GtkNativeWebView> web(new GtkNativeWebView(loop, contexts, std::move(events)));
  web->context_ = std::move(*context);
  followDownloads(loop, web->context_.get());
  web->content_ = GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  web->maxIncomingBytes_ = description.maxIncomingBytes;
  web->recovery_ = CrashRecovery(description.url);
  // The engine does not say which frame posted a message. The handler therefore lives in a
  // script world of its own that only the top document's relay script runs in: page script
  // and child frames cannot reach it. Without a relay nothing can post.
  if (const auto& relay = description.messageRelay) {
    // Connect before registering, so no message slips by.
    web->contentSignals_.connect<signal::ScriptMessageReceived>(
        web->content_.get(), relay->handler.c_str(), &GtkNativeWebView::onMessage, web.get());
    webkit_user_content_manager_register_script_message_handler_in_world(
        web->content_.get(), relay->handler.c_str(), relay->world.c_str());
    // The same world's handler whose messages are answered by a reply, not by a script.
    if (!relay->replyHandler.empty()) {
      web->contentSignals_.connect<signal::ScriptMessageWithReplyReceived>(
          web->content_.get(), relay->replyHandler.c_str(), &GtkNativeWebView::onMessageWithReply,
          web.get());
      webkit_user_content_manager_register_script_message_handler_with_reply(
          web->content_.get(), relay->replyHandler.c_str(), relay->world.c_str());
    }
    if (!relay->replyHandler.empty() && !relay->directCall.empty()) {
      web->directCalls_ =
          enableDirectCalls(web->context_.get(), relay->directCall, relay->invokeKey);
    }
    addScript(web->content_.get(), relay->worldScript, true, relay->world.c_str());
    addScript(web->content_.get(), relay->pageScript, true);
  }
  web->addStartScripts(description.startScripts);

  auto settings = makeSettings(description.settings);
  // Only a view made controlled by automation can be handed to a WebDriver's session.
  const bool driven = contexts.drivesNextView(web->context_.get());
  web->view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web->context_.get(), "user-content-manager",
                   web->content_.get(), "settings", settings.get(), "is-controlled-by-automation",
                   driven ? TRUE : FALSE, nullptr));
  if (!web->view_) return Error{"failed to create webview: the engine made no view"};
  if (driven) contexts.automationViewMade(web->view_);

  if (description.settings.transparent || description.settings.backgroundColor) {
    Rgba colour = description.settings.backgroundColor.value_or(Rgba{0, 0, 0, 0});
    if (description.settings.transparent) colour.alpha = 0;
    GdkRGBA rgba{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                 colour.alpha / 255.0};
    webkit_web_view_set_background_color(web->view_, &rgba);
  }

  web->connectSignals();
  gtk_container_add(GTK_CONTAINER(parent), GTK_WIDGET(web->view_));
  if (description.dragDropEnabled) {
    GtkNativeWebView* self = web.get();
    web->dropGuard_ = std::make_unique<FileDropGuard>(loop, GTK_WIDGET(web->view_),
                                                      [self](const DragEvent& event) {
                                                        if (self->events_.drag)
                                                          self->events_.drag(event);
                                                      });
  }
  if (!description.settings.zoomHotkeysEnabled) {
    web->zoomLock_ = std::make_unique<ZoomLock>(web->view_);
  }

  webkit_web_view_load_uri(web->view_, description.url.c_str());
  if (description.visible) gtk_widget_show(GTK_WIDGET(web->view_));
  if (description.focus) gtk_widget_grab_focus(GTK_WIDGET(web->view_));
  return web;
}

GtkNativeWebView::GtkNativeWebView(GtkEventLoop& loop, WebContextStore& contexts,
                                   WebViewEvents events)
    : loop_(loop), contexts_(contexts), events_(std::move(events)) {}

GtkNativeWebView::~GtkNativeWebView() {
  loop_.assertMainThread();
  contentSignals_.disconnect();
  if (view_) {
    WebKitWebView* view = view_;
    forgetView();
    gtk_widget_destroy(GTK_WIDGET(view));
  }
}

void GtkNativeWebView::forgetView() {
  if (!view_) return;
  dropGuard_.reset();
  zoomLock_.reset();
  crashMessage_.reset();
  contexts_.unroute(view_);
  viewSignals_.disconnect();
  // Closed, not only dropped: a socket still handing on calls holds itself until it is done.
  for (const auto& socket : callSockets_) socket->close();
  callSockets_.clear();
  view_ = nullptr;
}

void GtkNativeWebView::addStartScripts(const std::vector<StartScript>& scripts) {
  WebKitUserContentManager* content = content_.get();
  for (const StartScript& script : scripts) addScript(content, script.source, script.mainFrameOnly);
}

void GtkNativeWebView::connectSignals() {
  SignalConnections& signals = viewSignals_;
  signals.connect<signal::DecidePolicy>(view_, &GtkNativeWebView::onDecidePolicy, this);
  signals.connect<signal::Create>(view_, &GtkNativeWebView::onCreate, this);
  signals.connect<signal::Close>(view_, &GtkNativeWebView::onClose, this);
  signals.connect<signal::LoadChanged>(view_, &GtkNativeWebView::onLoadChanged, this);
  signals.connect<signal::WebProcessTerminated>(view_, &GtkNativeWebView::onWebProcessTerminated,
                                                this);
  signals.connect<signal::UserMessageReceived>(view_, &GtkNativeWebView::onUserMessage, this);
  signals.connect<signal::Destroy>(GTK_WIDGET(view_), &GtkNativeWebView::onViewDestroyed, this);
  contexts_.route(view_, [this](WebKitURISchemeRequest* request) { handleSchemeRequest(request); });
}

int GtkNativeWebView::scale() const {
  int scale = view_ ? gtk_widget_get_scale_factor(GTK_WIDGET(view_)) : 1;
  return scale < 1 ? 1 : scale;
}

DirectCallSocket* GtkNativeWebView::pushSocket() const {
  if (callSockets_.empty() || !callSockets_.back()->isOpen()) return nullptr;
  return callSockets_.back().get();
}

// Every script, event and channel message names its document, which changes at commits
// only: its URL is parsed once, not for each of them.
const std::optional<std::string>& GtkNativeWebView::placeOf(const std::string& documentUrl) {
  if (documentUrl != placeUrl_) {
    placeUrl_ = documentUrl;
    place_ = documentPlace(documentUrl);
  }
  return place_;
}

// On the page's socket where it has one, so that the script keeps its place among the
// answers and events sent there; the module runs it as a block, as the engine runs the
// guarded one below.
void GtkNativeWebView::evaluate(const std::string& script, const std::string& documentUrl) {
  loop_.assertMainThread();
  if (!view_) return;
  if (DirectCallSocket* socket = pushSocket()) {
    const std::optional<std::string>& place = placeOf(documentUrl);
    if (!place) return;
    std::string block;
    block.reserve(script.size() + 4);
    block += "{\n";
    block += script;
    block += "\n}";
    if (socket->push(direct_call::kPushScript, *place, block)) return;
  }
  const std::optional<std::string> guarded = scriptForDocument(script, documentUrl);
  if (!guarded) return;
  webkit_web_view_evaluate_javascript(view_, guarded->data(), static_cast<gssize>(guarded->size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

bool GtkNativeWebView::deliver(PageDelivery delivery, const std::string& documentUrl) {
  loop_.assertMainThread();
  DirectCallSocket* socket = view_ ? pushSocket() : nullptr;
  if (!socket) return false;
  const std::optional<std::string>& place = placeOf(documentUrl);
  if (!place) return true;  // no document to hold it against: as a script, it would not run
  const char kind = delivery.kind == PageDelivery::Kind::Event ? direct_call::kPushEvent
                                                               : direct_call::kPushChannelMessage;
  return socket->push(kind, *place, delivery.text,
                      delivery.bytes ? std::move(*delivery.bytes) : std::vector<std::uint8_t>());
}

std::string GtkNativeWebView::url() const {
  loop_.assertMainThread();
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  return uri ? uri : "";
}

PhysicalPosition GtkNativeWebView::position() const {
  loop_.assertMainThread();
  if (!view_) return {};
  GtkAllocation area;
  gtk_widget_get_allocation(GTK_WIDGET(view_), &area);
  return {area.x * scale(), area.y * scale()};
}

PhysicalSize GtkNativeWebView::size() const {
  loop_.assertMainThread();
  if (!view_) return {};
  GtkAllocation area;
  gtk_widget_get_allocation(GTK_WIDGET(view_), &area);
  return {static_cast<std::uint32_t>(std::max(area.width, 0) * scale()),
          static_cast<std::uint32_t>(std::max(area.height, 0) * scale())};
}

void GtkNativeWebView::handleSchemeRequest(WebKitURISchemeRequest* request) {
  const char* scheme = webkit_uri_scheme_request_get_scheme(request);
  HttpRequest http = readSchemeRequest(request, maxIncomingBytes_);
  HttpResponder respond = makeResponder(loop_, request);
  if (!events_.schemeRequest) return;  // the dropped responder answers with an error
  loop_.guard(
      [&] { events_.schemeRequest(scheme ? scheme : "", std::move(http), std::move(respond)); });
}

gboolean GtkNativeWebView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
      bool allow = true;
      if (self->events_.navigationRequested) {
        self->loop_.guard([&] { allow = self->events_.navigationRequested(uri ? uri : ""); });
      }
      if (allow) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // Links with a target and window.open: no window, no external browser.
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return downloadWhatCannotBeShown(decision);
    default:
      return FALSE;
  }
}

GtkWidget* GtkNativeWebView::onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

void GtkNativeWebView::onClose(WebKitWebView* view, gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  // The page closed itself: the view goes, its window stays.
  gtk_widget_destroy(GTK_WIDGET(view));
  std::function<void()> closed = self->events_.closedByPage;
  if (closed) self->loop_.guard(closed);
}

void GtkNativeWebView::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) self->reportCommitted(view);
  if (!self->events_.pageLoad) return;
  if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  const PageLoad load = event == WEBKIT_LOAD_STARTED ? PageLoad::Started : PageLoad::Finished;
  self->loop_.guard([&] { self->events_.pageLoad(load, uri ? uri : ""); });
}

void GtkNativeWebView::reportCommitted(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  recovery_.committed(uri ? uri : "");
  if (!events_.documentCommitted) return;
  loop_.guard([&] { events_.documentCommitted(uri ? uri : ""); });
}

void GtkNativeWebView::onViewDestroyed(GtkWidget*, gpointer data) {
  static_cast<GtkNativeWebView*>(data)->forgetView();
}

void GtkNativeWebView::onWebProcessTerminated(WebKitWebView*,
                                              WebKitWebProcessTerminationReason reason,
                                              gpointer data) {
  static_cast<GtkNativeWebView*>(data)->processEnded(reason);
}

// The engine starts no new process until the view loads something, so until then the window
// shows nothing and nothing of the page answers.
void GtkNativeWebView::processEnded(WebKitWebProcessTerminationReason reason) {
  if (!view_) return;
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                        ? "went over its memory limit"
                    : reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API ? "was ended by the shell"
                                                                     : "crashed";
  if (events_.documentLost) loop_.guard(events_.documentLost);
  // Their far ends went with the process.
  for (const auto& socket : callSockets_) socket->close();
  callSockets_.clear();
  if (!view_) return;
  if (!recovery_.endedAt(CrashRecovery::Clock::now())) {
    std::fprintf(stderr,
                 "the page's web process %s, %zu times within %lld s; the page is not loaded "
                 "again until the user asks\n",
                 why, CrashRecovery::kMostEndings,
                 static_cast<long long>(CrashRecovery::kSpan.count()));
    showCrashMessage();
    return;
  }
  std::fprintf(stderr, "the page's web process %s; loading the page again\n", why);
  // The start scripts are in the view's content manager, so they run in the new document too.
  webkit_web_view_load_uri(view_, recovery_.pageToLoad().c_str());
}

void GtkNativeWebView::showCrashMessage() {
  if (!crashMessage_) {
    CrashMessage::Actions actions;
    actions.reload = [this] {
      if (view_) webkit_web_view_load_uri(view_, recovery_.pageToLoad().c_str());
    };
    // As a close request would end the window, but with no page left to ask. The window's
    // end may drop this web view, and the bar with it, so it comes after the bar's signal.
    actions.close = [this] {
      GtkWidget* top = view_ ? gtk_widget_get_toplevel(GTK_WIDGET(view_)) : nullptr;
      if (!top || !gtk_widget_is_toplevel(top)) return;
      auto window = GObjectRef<GtkWidget>::retain(top);
      (void)loop_.post([window] { gtk_widget_destroy(window.get()); });
    };
    crashMessage_ = std::make_unique<CrashMessage>(std::move(actions));
  }
  crashMessage_->showOver(GTK_WIDGET(view_));
}

void GtkNativeWebView::onMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                 gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  if (!self->view_ || !self->events_.messagePosted) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!value || !jsc_value_is_string(value)) return;  // the endpoint takes text only
  // As bytes: a text holding NUL characters must arrive whole, not cut short.
  GOwned<GBytes> bytes(jsc_value_to_string_as_bytes(value));
  if (!bytes) return;
  gsize length = 0;
  const auto* chars = static_cast<const char*>(g_bytes_get_data(bytes.get(), &length));
  // The bridge world wrote the sending document's origin on the first line; page script can
  // neither post here nor change what that world reads. A text without it is none of ours.
  constexpr std::size_t kLongestOriginLine = 4096;
  const std::string_view whole(chars ? chars : "", chars ? length : 0);
  const std::size_t originEnd = whole.substr(0, kLongestOriginLine).find('\n');
  if (originEnd == std::string_view::npos) return;
  const std::string_view posted = whole.substr(originEnd + 1);
  if (self->maxIncomingBytes_ != 0 && posted.size() > self->maxIncomingBytes_) {
    std::fprintf(stderr, "a posted message of %zu bytes is over the limit of %zu bytes; dropped\n",
                 posted.size(), self->maxIncomingBytes_);
    return;
  }
  std::string origin(whole.substr(0, originEnd));
  std::string text(posted);
  // Only the top document has the bridge world.
  self->loop_.guard([&] { self->events_.messagePosted(std::move(text), std::move(origin), true); });
}

// A call over the size limit, text and raw payload together, is not copied; the endpoint
// answers that it was too large.
void GtkNativeWebView::takeCallWithReply(const char* chars, std::size_t length,
                                         std::optional<std::vector<std::uint8_t>> body,
                                         MessageReplier replier) {
  std::optional<std::string> text;
  const std::size_t whole = length + (body ? body->size() : 0);
  if (maxIncomingBytes_ == 0 || whole <= maxIncomingBytes_) {
    text.emplace(chars ? chars : "", chars ? length : 0);
  } else {
    body.reset();
  }
  loop_.guard(
      [&] { events_.messageWithReply(std::move(text), std::move(body), std::move(replier)); });
}

gboolean GtkNativeWebView::onMessageWithReply(WebKitUserContentManager*, JSCValue* value,
                                              WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  // Every message is answered: one nobody takes is refused by the replier as it goes.
  MessageReplier replier = makeMessageReplier(self->loop_, reply);
  if (!self->view_ || !self->events_.messageWithReply || !jsc_value_is_string(value)) return TRUE;
  if (JSCContext* context = jsc_value_get_context(value); context != self->replyContext_.get()) {
    self->replyContext_ = GObjectRef<JSCContext>::retain(context);
  }
  GOwned<GBytes> bytes(jsc_value_to_string_as_bytes(value));
  if (!bytes) return TRUE;
  gsize length = 0;
  const auto* chars = static_cast<const char*>(g_bytes_get_data(bytes.get(), &length));
  auto admitted = self->callsInFlight_.admit(std::move(replier), length);
  if (admitted) self->takeCallWithReply(chars, length, std::nullopt, std::move(*admitted));
  return TRUE;
}

// Only the web-process module sends user messages; page script cannot reach the channel.
gboolean GtkNativeWebView::onUserMessage(WebKitWebView*, WebKitUserMessage* message,
                                         gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  const char* name = webkit_user_message_get_name(message);
  if (name && std::strcmp(name, direct_call::kSocketMessage) == 0) {
    self->openCallSocket(message);
    return TRUE;
  }
  if (!name || std::strcmp(name, direct_call::kCallMessage) != 0) return FALSE;
  // Every call is answered: one nobody takes gets an empty text as the replier goes.
  MessageReplier replier = makeUserMessageReplier(self->loop_, message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  // The module runs for every view of the context; a view that has not asked for direct
  // calls takes none.
  if (!self->view_ || !self->directCalls_ || !self->events_.messageWithReply || !parameters ||
      !g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) {
    return TRUE;
  }
  gsize length = 0;
  const auto* chars =
      static_cast<const char*>(g_variant_get_fixed_array(parameters, &length, sizeof(char)));
  auto admitted = self->callsInFlight_.admit(std::move(replier), length);
  if (admitted) self->takeCallWithReply(chars, length, std::nullopt, std::move(*admitted));
  return TRUE;
}

// A view that takes no direct calls gets no socket; the module keeps sending user messages,
// which are refused as before.
void GtkNativeWebView::openCallSocket(WebKitUserMessage* request) {
  if (!view_ || !directCalls_) {
    webkit_user_message_send_reply(request,
                                   webkit_user_message_new(direct_call::kSocketMessage, nullptr));
    return;
  }
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
    webkit_user_message_send_reply(request,
                                   webkit_user_message_new(direct_call::kSocketMessage, nullptr));
    return;
  }
  // Sockets of processes that went are closed by now; a few at once are plenty (a page
  // moving between processes), and no more are kept whatever a web process asks for.
  constexpr std::size_t kMostSockets = 4;
  std::erase_if(callSockets_, [](const auto& socket) { return !socket->isOpen(); });
  if (callSockets_.size() >= kMostSockets) callSockets_.erase(callSockets_.begin());
  callSockets_.push_back(DirectCallSocket::open(
      loop_, ends[0], direct_call::kMaxSocketCallBytes,
      [this](const char* text, std::size_t length, std::optional<std::vector<std::uint8_t>> body,
             MessageReplier replier) {
        if (view_ && events_.messageWithReply) {
          takeCallWithReply(text, length, std::move(body), std::move(replier));
        }
      }));
  GUnixFDList* files = g_unix_fd_list_new();
  const bool handed = g_unix_fd_list_append(files, ends[1], nullptr) >= 0;
  close(ends[1]);  // the list holds a copy
  if (!handed) {
    callSockets_.pop_back();
    g_object_unref(files);
    webkit_user_message_send_reply(request,
                                   webkit_user_message_new(direct_call::kSocketMessage, nullptr));
    return;
  }
  webkit_user_message_send_reply(
      request, webkit_user_message_new_with_fd_list(direct_call::kSocketMessage, nullptr, files));
  g_object_unref(files);
}

}  // namespace tesvine::platform::gtk
