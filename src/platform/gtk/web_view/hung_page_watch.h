#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/gtk/glib/glib_signals.h"
#include "platform/gtk/web_view/unresponsive_dialog.h"

namespace tesvine::platform::gtk {

// Gives the user a way out of a window whose close request is held by a page that no longer
// runs: the page registered a close-request listener (the core's veto), then hung, so the
// event it would act on is never run. The engine's own report decides what "hung" is:
// WebKitWebView's is-web-process-responsive.
//
// The window's page is found at each close request as its child (gtk_bin_get_child), or
// inside whatever containers stand between them (the menu bar's box, the overlay of a
// message over the page). No link from the web view is needed, and a view destroyed or
// replaced since the last request is never asked about.
//
// Main thread only.
class HungPageWatch {
 public:
  // `close` destroys the window; it is called last, so it may destroy this object.
  HungPageWatch(GtkWindow* window, std::string applicationName, std::function<void()> close);
  ~HungPageWatch();
  HungPageWatch(const HungPageWatch&) = delete;
  HungPageWatch& operator=(const HungPageWatch&) = delete;

  // The core held a close request of the window. With the page unresponsive, the user is
  // asked at once; otherwise the engine is made to check, and asked when the page turns out
  // unresponsive while the request still waits.
  void closeHeld();

 private:
  void watch(WebKitWebView* view);
  void ask();
  void answered(UnresponsiveDialog::Answer answer);
  bool closeWaiting() const;

  static void onResponsiveChanged(GObject* view, GParamSpec* spec, gpointer self);
  static void onViewDestroyed(GtkWidget* view, gpointer self);

  GtkWindow* window_;
  std::string applicationName_;
  std::function<void()> close_;
  WebKitWebView* view_ = nullptr;  // the view watched; null once destroyed
  SignalConnections viewSignals_;
  // Monotonic time (µs) until which the last close request counts as waiting on the page.
  gint64 closeWaitsUntil_ = 0;
  std::unique_ptr<UnresponsiveDialog> dialog_;
};

}  // namespace tesvine::platform::gtk
