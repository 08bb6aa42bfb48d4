/*
 * Holds a web view at zoom 1.0 from two sides: input handlers stop the Ctrl shortcuts before the
 * view acts on them, and a property handler undoes a change that arrives by another way.
 */
#include "platform/gtk/web_view/zoom_lock.h"

#include <gdk/gdkkeysyms.h>

namespace tesvine::platform::gtk {
namespace {

bool isZoomKey(guint keyval) {
  switch (keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_0:
    case GDK_KEY_KP_Add:
    case GDK_KEY_KP_Subtract:
    case GDK_KEY_KP_0:
    // The keypad's 0 arrives as this key while Num Lock is off.
    case GDK_KEY_KP_Insert:
      return true;
    default:
      return false;
  }
}

}  // namespace

ZoomLock::ZoomLock(WebKitWebView* view) : view_(view) {
  webkit_web_view_set_zoom_level(view_, 1.0);
  GtkWidget* widget = GTK_WIDGET(view_);
  signals_.connect<signal::KeyPressEvent>(widget, &ZoomLock::onKey, this);
  signals_.connect<signal::ScrollEvent>(widget, &ZoomLock::onScroll, this);
  signals_.connect<signal::Notify>(G_OBJECT(view_), "zoom-level", &ZoomLock::onZoomChanged, this);
}

gboolean ZoomLock::onKey(GtkWidget*, GdkEventKey* event, gpointer) {
  // TRUE ends the signal's emission, so the view never sees the key; without Ctrl it passes on.
  return (event->state & GDK_CONTROL_MASK) && isZoomKey(event->keyval);
}

gboolean ZoomLock::onScroll(GtkWidget*, GdkEventScroll* event, gpointer) {
  return (event->state & GDK_CONTROL_MASK) != 0;
}

void ZoomLock::onZoomChanged(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<ZoomLock*>(data);
  // Setting the level notifies again and re-enters here; this test ends that second round.
  if (webkit_web_view_get_zoom_level(self->view_) != 1.0) {
    webkit_web_view_set_zoom_level(self->view_, 1.0);
  }
}

}  // namespace tesvine::platform::gtk
