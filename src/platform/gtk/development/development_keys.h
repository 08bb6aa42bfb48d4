#pragma once

#include <webkit2/webkit2.h>

#include "platform/gtk/glib/glib_signals.h"

namespace tesvine::platform::gtk {

// The development flavour's keys on the web view: F5 and Ctrl+R load the page again;
// Ctrl+Shift+I and F12 open the engine's inspector (the view's settings must have the
// developer extras on). The keys reach the page no longer, as in a browser.
class DevelopmentKeys {
 public:
  explicit DevelopmentKeys(WebKitWebView* view);
  DevelopmentKeys(const DevelopmentKeys&) = delete;
  DevelopmentKeys& operator=(const DevelopmentKeys&) = delete;

 private:
  static gboolean onKey(GtkWidget* widget, GdkEventKey* event, gpointer self);

  WebKitWebView* view_;
  SignalConnections signals_;
};

}  // namespace tesvine::platform::gtk
