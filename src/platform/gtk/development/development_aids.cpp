#include "platform/gtk/development/development_aids.h"

#include "platform/gtk/development/dev_server_retry.h"
#include "platform/gtk/development/development_keys.h"
#include "platform/gtk/development/page_console.h"
#include "platform/gtk/glib/glib_signals.h"

namespace tesvine::platform::gtk {
namespace {

// Owned by its view's life: each part holds the view through its signal connections, so the
// whole goes as the view is destroyed, which lets the view be finalised.
struct DevelopmentAids {
  DevelopmentAids(WebKitWebView* view, const std::string& invokeKey)
      : console(view, invokeKey), keys(view), retry(view) {
    signals.connect<signal::Destroy>(GTK_WIDGET(view), &DevelopmentAids::onDestroy, this);
  }

  static void onDestroy(GtkWidget*, gpointer self) { delete static_cast<DevelopmentAids*>(self); }

  PageConsole console;
  DevelopmentKeys keys;
  DevServerRetry retry;
  SignalConnections signals;
};

}  // namespace

void attachDevelopmentAids(WebKitWebView* view, const std::string& invokeKey) {
  new DevelopmentAids(view, invokeKey);
}

}  // namespace tesvine::platform::gtk
