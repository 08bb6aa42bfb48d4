#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/gtk/glib/glib_signals.h"

namespace tesvine::platform::gtk {

// The desktop's usual question about a window whose page does not respond: "<name> is not
// responding", with Wait and Close. Modal to its window and kept above it. Main thread only.
class UnresponsiveDialog {
 public:
  enum class Answer { Wait, Close };

  // `answered` is called once, on a button or when the dialog is dismissed (Escape, the
  // window manager's close: both mean Wait). It may destroy this object.
  UnresponsiveDialog(GtkWindow* parent, const std::string& applicationName,
                     std::function<void(Answer)> answered);
  // Takes the dialog down without an answer.
  ~UnresponsiveDialog();
  UnresponsiveDialog(const UnresponsiveDialog&) = delete;
  UnresponsiveDialog& operator=(const UnresponsiveDialog&) = delete;

  // Shows it, or raises it again when it is already shown.
  void present();

  static std::string question(const std::string& applicationName);

 private:
  static void onResponse(GtkDialog* dialog, gint response, gpointer self);
  static void onDestroy(GtkWidget* widget, gpointer self);

  GtkWidget* dialog_ = nullptr;  // null once destroyed (with its parent, say)
  std::function<void(Answer)> answered_;
  SignalConnections signals_;
};

}  // namespace tesvine::platform::gtk
