#pragma once

#include <gio/gio.h>

#include <functional>
#include <map>

#include "platform/geometry.h"
#include "platform/gtk/glib/glib_ownership.h"
#include "platform/gtk/glib/glib_signals.h"

namespace tesvine::platform::gtk {

// The desktop's light/dark preference ("color-scheme" of org.gnome.desktop.interface),
// read only when that schema and key are installed: a missing schema would otherwise
// abort the process. Without them the preference is light.
class SystemTheme {
 public:
  using Listener = std::function<void(Theme)>;

  SystemTheme();
  SystemTheme(const SystemTheme&) = delete;
  SystemTheme& operator=(const SystemTheme&) = delete;

  Theme current() const { return theme_; }
  // Listeners hear every change of the preference, on the main thread.
  int subscribe(Listener listener);
  void unsubscribe(int id);

 private:
  static void onChanged(GSettings* settings, const char* key, gpointer self);
  Theme read() const;

  GObjectRef<GSettings> settings_;
  SignalConnections signals_;
  Theme theme_ = Theme::Light;
  std::map<int, Listener> listeners_;
  int nextId_ = 1;
};

// GTK 3 knows one dark-theme switch per process: it follows the theme of the window that
// set it last.
void applyThemeToToolkit(Theme theme);

}  // namespace tesvine::platform::gtk
