#pragma once
// What a window shows over a page whose web process keeps ending, instead of loading the page
// once more: a bar saying so, with Reload and Close, reachable by the keyboard (the buttons
// have mnemonics, and Reload takes the focus).

#include <gtk/gtk.h>

#include <functional>

#include "platform/gtk/glib/glib_signals.h"

namespace tesvine::platform::gtk {

class CrashMessage {
 public:
  struct Actions {
    std::function<void()> reload;
    // Called from inside the bar's own signal: it must not destroy the window there and then.
    std::function<void()> close;
  };

  explicit CrashMessage(Actions actions);
  ~CrashMessage();
  CrashMessage(const CrashMessage&) = delete;
  CrashMessage& operator=(const CrashMessage&) = delete;

  // Shows the bar over `view`, which the first time is put into an overlay in its place in
  // the window. The view cannot be clicked or focused while the bar is up.
  void showOver(GtkWidget* view);
  void hide();
  bool shown() const { return bar_ != nullptr; }

 private:
  static void onResponse(GtkInfoBar* bar, gint response, gpointer self);
  static void onBarDestroyed(GtkWidget* bar, gpointer self);

  Actions actions_;
  GtkWidget* bar_ = nullptr;   // owned by its overlay; null once gone
  GtkWidget* view_ = nullptr;  // the view under the bar while it is shown
  SignalConnections signals_;
};

}  // namespace tesvine::platform::gtk
