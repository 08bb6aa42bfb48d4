/*
 * Handles key presses on the web view ahead of the page: a matched shortcut acts and returns TRUE,
 * which stops the event there, and other keys pass on.
 */
#include "platform/gtk/development/development_keys.h"

#include <gdk/gdkkeysyms.h>

namespace tesvine::platform::gtk {

DevelopmentKeys::DevelopmentKeys(WebKitWebView* view) : view_(view) {
  signals_.connect<signal::KeyPressEvent>(GTK_WIDGET(view_), &DevelopmentKeys::onKey, this);
}

gboolean DevelopmentKeys::onKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<DevelopmentKeys*>(data);
  // Caps Lock and Num Lock are masked out, since the tests below compare the modifiers for
  // equality.
  const guint modifiers =
      event->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
  // With Shift held the key arrives as a capital I, which would not equal GDK_KEY_i.
  const guint key = gdk_keyval_to_lower(event->keyval);
  const bool reload =
      (key == GDK_KEY_F5 && modifiers == 0) || (key == GDK_KEY_r && modifiers == GDK_CONTROL_MASK);
  if (reload) {
    webkit_web_view_reload(self->view_);
    return TRUE;
  }
  const bool inspect = (key == GDK_KEY_F12 && modifiers == 0) ||
                       (key == GDK_KEY_i && modifiers == (GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  if (inspect) {
    webkit_web_inspector_show(webkit_web_view_get_inspector(self->view_));
    return TRUE;
  }
  return FALSE;
}

}  // namespace tesvine::platform::gtk
