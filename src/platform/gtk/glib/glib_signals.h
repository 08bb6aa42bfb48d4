#pragma once
// The signals the backend listens to, each named once together with the C signature GLib
// calls its handlers with. A bare G_CALLBACK cast accepts any function and fails only when
// the signal fires; SignalConnections::connect takes only a handler of the listed type.

#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/gtk/glib/glib_ownership.h"

namespace tesvine::platform::gtk {

// A signal emitted by `Instance`, whose handlers take the signal's arguments `Args` between
// the instance and the user data, and return `Return`.
template <typename Instance, typename Return, typename... Args>
struct SignalOf {
  using Emitter = Instance;
  using Handler = Return(Instance*, Args..., gpointer);
  static constexpr guint kArguments = sizeof...(Args);
  static constexpr bool kReturnsValue = !std::is_void_v<Return>;
};

namespace signal {
// GObject; the detail names the property.
struct Notify : SignalOf<GObject, void, GParamSpec*> {
  static constexpr const char* kName = "notify";
};
// GSettings; the detail names the key.
struct SettingChanged : SignalOf<GSettings, void, const gchar*> {
  static constexpr const char* kName = "changed";
};

// GtkWidget.
struct Realize : SignalOf<GtkWidget, void> {
  static constexpr const char* kName = "realize";
};
struct Destroy : SignalOf<GtkWidget, void> {
  static constexpr const char* kName = "destroy";
};
struct ConfigureEvent : SignalOf<GtkWidget, gboolean, GdkEventConfigure*> {
  static constexpr const char* kName = "configure-event";
};
struct DeleteEvent : SignalOf<GtkWidget, gboolean, GdkEvent*> {
  static constexpr const char* kName = "delete-event";
};
struct KeyPressEvent : SignalOf<GtkWidget, gboolean, GdkEventKey*> {
  static constexpr const char* kName = "key-press-event";
};
struct ScrollEvent : SignalOf<GtkWidget, gboolean, GdkEventScroll*> {
  static constexpr const char* kName = "scroll-event";
};
struct DragMotion : SignalOf<GtkWidget, gboolean, GdkDragContext*, gint, gint, guint> {
  static constexpr const char* kName = "drag-motion";
};
struct DragLeave : SignalOf<GtkWidget, void, GdkDragContext*, guint> {
  static constexpr const char* kName = "drag-leave";
};
struct DragDrop : SignalOf<GtkWidget, gboolean, GdkDragContext*, gint, gint, guint> {
  static constexpr const char* kName = "drag-drop";
};
struct DragDataReceived
    : SignalOf<GtkWidget, void, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint> {
  static constexpr const char* kName = "drag-data-received";
};

// WebKitWebView.
struct DecidePolicy
    : SignalOf<WebKitWebView, gboolean, WebKitPolicyDecision*, WebKitPolicyDecisionType> {
  static constexpr const char* kName = "decide-policy";
};
struct Create : SignalOf<WebKitWebView, GtkWidget*, WebKitNavigationAction*> {
  static constexpr const char* kName = "create";
};
struct Close : SignalOf<WebKitWebView, void> {
  static constexpr const char* kName = "close";
};
struct UserMessageReceived : SignalOf<WebKitWebView, gboolean, WebKitUserMessage*> {
  static constexpr const char* kName = "user-message-received";
};
struct LoadChanged : SignalOf<WebKitWebView, void, WebKitLoadEvent> {
  static constexpr const char* kName = "load-changed";
};
// The top frame's load failed; TRUE from a handler keeps the engine's error page away.
struct LoadFailed : SignalOf<WebKitWebView, gboolean, WebKitLoadEvent, gchar*, GError*> {
  static constexpr const char* kName = "load-failed";
};
// Whatever ended the process: a crash, its memory limit, or the shell asking.
struct WebProcessTerminated : SignalOf<WebKitWebView, void, WebKitWebProcessTerminationReason> {
  static constexpr const char* kName = "web-process-terminated";
};

// WebKitWebContext: a WebDriver's session began (only where automation is allowed).
struct AutomationStarted : SignalOf<WebKitWebContext, void, WebKitAutomationSession*> {
  static constexpr const char* kName = "automation-started";
};
// WebKitAutomationSession: the driver asks for a browsing context to drive.
struct CreateWebView : SignalOf<WebKitAutomationSession, WebKitWebView*> {
  static constexpr const char* kName = "create-web-view";
};

// WebKitUserContentManager; the detail names the message handler.
struct ScriptMessageReceived : SignalOf<WebKitUserContentManager, void, WebKitJavascriptResult*> {
  static constexpr const char* kName = "script-message-received";
};
struct ScriptMessageWithReplyReceived
    : SignalOf<WebKitUserContentManager, gboolean, JSCValue*, WebKitScriptMessageReply*> {
  static constexpr const char* kName = "script-message-with-reply-received";
};
}  // namespace signal

// The handlers one owner connected, disconnected together when it asks or when it goes.
// Each connection keeps its instance alive, so disconnecting never reaches a freed object
// however the instance and the owner end. Main thread only.
class SignalConnections {
 public:
  SignalConnections() = default;
  ~SignalConnections() { disconnect(); }
  SignalConnections(const SignalConnections&) = delete;
  SignalConnections& operator=(const SignalConnections&) = delete;

  template <typename Signal>
  void connect(typename Signal::Emitter* instance, typename Signal::Handler* handler,
               gpointer data) {
    add<Signal>(instance, Signal::kName, handler, data);
  }
  // For a detailed signal: only emissions with this detail ("notify::<property>").
  template <typename Signal>
  void connect(typename Signal::Emitter* instance, const char* detail,
               typename Signal::Handler* handler, gpointer data) {
    add<Signal>(instance, std::string(Signal::kName) + "::" + detail, handler, data);
  }

  // Idempotent; safe from inside one of the handlers.
  void disconnect() {
    std::vector<Connection> connections;
    connections.swap(connections_);
    for (Connection& connection : connections) {
      if (g_signal_handler_is_connected(connection.instance.get(), connection.id)) {
        g_signal_handler_disconnect(connection.instance.get(), connection.id);
      }
    }
  }

 private:
  struct Connection {
    GObjectRef<GObject> instance;
    gulong id;
  };

  template <typename Signal>
  void add(typename Signal::Emitter* instance, const std::string& name,
           typename Signal::Handler* handler, gpointer data) {
    auto* object = G_OBJECT(instance);
    checkShape(object, name, Signal::kArguments, Signal::kReturnsValue);
    gulong id = g_signal_connect_data(object, name.c_str(), reinterpret_cast<GCallback>(handler),
                                      data, nullptr, GConnectFlags(0));
    connections_.push_back({GObjectRef<GObject>::retain(object), id});
  }

  // The table above is checked against what the type system declares, in debug builds, so a
  // wrong row fails at the first connection rather than when the signal fires.
  static void checkShape([[maybe_unused]] GObject* object, [[maybe_unused]] const std::string& name,
                         [[maybe_unused]] guint arguments, [[maybe_unused]] bool returnsValue) {
#ifndef NDEBUG
    guint id = 0;
    GQuark detail = 0;
    GSignalQuery query{};
    if (g_signal_parse_name(name.c_str(), G_OBJECT_TYPE(object), &id, &detail, TRUE)) {
      g_signal_query(id, &query);
    }
    if (query.signal_id == 0 || query.n_params != arguments ||
        (query.return_type != G_TYPE_NONE) != returnsValue) {
      std::fprintf(stderr, "tesvine: signal \"%s\" of %s does not match its declared handler\n",
                   name.c_str(), G_OBJECT_TYPE_NAME(object));
      std::abort();
    }
#endif
  }

  std::vector<Connection> connections_;
};

}  // namespace tesvine::platform::gtk
