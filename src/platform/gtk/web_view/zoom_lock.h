#pragma once

#include <webkit2/webkit2.h>

#include "platform/gtk/glib/glib_signals.h"

namespace tesvine::platform::gtk {

// Keeps the page at zoom 1.0: swallows Ctrl with +, -, 0 and Ctrl with the wheel, and puts
// the zoom level back whenever something else changes it.
class ZoomLock {
 public:
  explicit ZoomLock(WebKitWebView* view);
  ZoomLock(const ZoomLock&) = delete;
  ZoomLock& operator=(const ZoomLock&) = delete;

 private:
  static gboolean onKey(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static gboolean onScroll(GtkWidget* widget, GdkEventScroll* event, gpointer self);
  static void onZoomChanged(GObject* object, GParamSpec* spec, gpointer self);

  WebKitWebView* view_;
  SignalConnections signals_;
};

}  // namespace tesvine::platform::gtk
