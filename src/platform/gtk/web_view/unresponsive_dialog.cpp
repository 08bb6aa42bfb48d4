#include "platform/gtk/web_view/unresponsive_dialog.h"

namespace tesvine::platform::gtk {
namespace {

struct Response : SignalOf<GtkDialog, void, gint> {
  static constexpr const char* kName = "response";
};

// Own response numbers: GTK's stock ones carry meanings (Escape gives DELETE_EVENT).
constexpr gint kWait = 1;
constexpr gint kClose = 2;

}  // namespace

std::string UnresponsiveDialog::question(const std::string& applicationName) {
  return applicationName + " is not responding";
}

UnresponsiveDialog::UnresponsiveDialog(GtkWindow* parent, const std::string& applicationName,
                                       std::function<void(Answer)> answered)
    : answered_(std::move(answered)) {
  const std::string title = question(applicationName);
  dialog_ = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", title.c_str());
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog_), "%s",
      "The page in this window does not respond. You may wait for it to continue, or close "
      "the window and lose what the page has not saved.");
  // The title names the dialog to the window manager and its task lists.
  gtk_window_set_title(GTK_WINDOW(dialog_), title.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog_), "_Wait", kWait, "_Close", kClose, nullptr);
  // Enter waits: closing loses the page's unsaved work, so it takes a deliberate choice.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), kWait);
  signals_.connect<Response>(GTK_DIALOG(dialog_), &UnresponsiveDialog::onResponse, this);
  signals_.connect<signal::Destroy>(dialog_, &UnresponsiveDialog::onDestroy, this);
}

UnresponsiveDialog::~UnresponsiveDialog() {
  GtkWidget* dialog = dialog_;
  signals_.disconnect();
  dialog_ = nullptr;
  if (dialog) gtk_widget_destroy(dialog);
}

void UnresponsiveDialog::present() {
  if (dialog_) gtk_window_present(GTK_WINDOW(dialog_));
}

void UnresponsiveDialog::onResponse(GtkDialog*, gint response, gpointer data) {
  auto* self = static_cast<UnresponsiveDialog*>(data);
  std::function<void(Answer)> answered = std::move(self->answered_);
  self->answered_ = nullptr;
  // Nothing of this object is touched after the call: it may be gone.
  if (answered) answered(response == kClose ? Answer::Close : Answer::Wait);
}

void UnresponsiveDialog::onDestroy(GtkWidget*, gpointer data) {
  static_cast<UnresponsiveDialog*>(data)->dialog_ = nullptr;
}

}  // namespace tesvine::platform::gtk
