#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/gtk/glib/glib_signals.h"

namespace tesvine::platform::gtk {

// The development flavour's patience with its development server: while a load of the top
// frame fails because nothing listens (the server is not up yet, or restarting), the same
// URL is loaded again every second, and stderr says so once, and again when it answers. The
// engine's error page shows from the first refusal until then. Another navigation that
// starts meanwhile ends the retrying.
class DevServerRetry {
 public:
  explicit DevServerRetry(WebKitWebView* view);
  ~DevServerRetry();
  DevServerRetry(const DevServerRetry&) = delete;
  DevServerRetry& operator=(const DevServerRetry&) = delete;

 private:
  static gboolean onLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri,
                               GError* error, gpointer self);
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean onTimer(gpointer self);
  void stop();

  WebKitWebView* view_;
  SignalConnections signals_;
  std::string retrying_;  // the URL loaded again; empty when not retrying
  bool failedSinceAttempt_ = false;
  guint timer_ = 0;
};

}  // namespace tesvine::platform::gtk
