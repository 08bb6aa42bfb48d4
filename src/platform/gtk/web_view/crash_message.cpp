/*
 * Lays an error bar over a view by wrapping the view in a GtkOverlay, which stays in place
 * afterwards and serves later bars. A bar goes either through hide(), which makes the view usable
 * again, or by being destroyed from outside, which arrives in onBarDestroyed. Both set bar_ to
 * null, so showOver can put up a new one.
 */
#include "platform/gtk/web_view/crash_message.h"

#include <utility>

namespace tesvine::platform::gtk {
namespace signal {
struct InfoBarResponse : SignalOf<GtkInfoBar, void, gint> {
  static constexpr const char* kName = "response";
};
}  // namespace signal

namespace {

constexpr const char* kOverlayKey = "tesvine-crash-overlay";
// Positive, as GTK's predefined response ids are negative.
enum Response { kReload = 1, kClose = 2 };

// The overlay the view sits in: made the first time, in the view's place and with its
// packing, so a menu bar above it stays where it was.
GtkOverlay* overlayAround(GtkWidget* view) {
  GtkWidget* parent = gtk_widget_get_parent(view);
  if (!parent) return nullptr;
  // The mark tells this overlay from any other parent, so a second bar doesn't nest another
  // overlay.
  if (g_object_get_data(G_OBJECT(parent), kOverlayKey)) return GTK_OVERLAY(parent);
  if (!GTK_IS_BOX(parent) && !GTK_IS_BIN(parent)) return nullptr;
  GtkWidget* overlay = gtk_overlay_new();
  g_object_set_data(G_OBJECT(overlay), kOverlayKey, overlay);
  // Removal drops the parent's reference; without this one the view could be finalized before the
  // overlay takes it.
  g_object_ref(view);
  if (GTK_IS_BOX(parent)) {
    gboolean expand = FALSE;
    gboolean fill = FALSE;
    guint padding = 0;
    GtkPackType pack = GTK_PACK_START;
    gint position = 0;
    gtk_box_query_child_packing(GTK_BOX(parent), view, &expand, &fill, &padding, &pack);
    gtk_container_child_get(GTK_CONTAINER(parent), view, "position", &position, nullptr);
    gtk_container_remove(GTK_CONTAINER(parent), view);
    gtk_box_pack_start(GTK_BOX(parent), overlay, expand, fill, padding);
    gtk_box_set_child_packing(GTK_BOX(parent), overlay, expand, fill, padding, pack);
    // Packing appends at the end: with children at 0, 1 and 2 and the view at 1, the overlay lands
    // at 2 and is moved back to 1.
    gtk_box_reorder_child(GTK_BOX(parent), overlay, position);
  } else {
    gtk_container_remove(GTK_CONTAINER(parent), view);
    gtk_container_add(GTK_CONTAINER(parent), overlay);
  }
  gtk_container_add(GTK_CONTAINER(overlay), view);
  g_object_unref(view);
  gtk_widget_show(overlay);
  return GTK_OVERLAY(overlay);
}

}  // namespace

CrashMessage::CrashMessage(Actions actions) : actions_(std::move(actions)) {}

// The view may be on its way already: it is not touched.
CrashMessage::~CrashMessage() {
  // Disconnecting first keeps the destruction below from calling onBarDestroyed on a
  // half-destroyed object.
  signals_.disconnect();
  if (bar_) gtk_widget_destroy(bar_);
}

void CrashMessage::showOver(GtkWidget* view) {
  if (bar_) return;
  GtkOverlay* overlay = overlayAround(view);
  if (!overlay) return;
  GtkWidget* bar = gtk_info_bar_new();
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), GTK_MESSAGE_ERROR);
  GtkWidget* text = gtk_label_new("This page stopped unexpectedly");
  gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
  gtk_label_set_xalign(GTK_LABEL(text), 0);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar))), text);
  GtkWidget* reload = gtk_info_bar_add_button(GTK_INFO_BAR(bar), "_Reload", kReload);
  gtk_info_bar_add_button(GTK_INFO_BAR(bar), "_Close", kClose);
  gtk_info_bar_set_default_response(GTK_INFO_BAR(bar), kReload);
  gtk_widget_set_valign(bar, GTK_ALIGN_START);
  gtk_widget_set_halign(bar, GTK_ALIGN_FILL);
  signals_.connect<signal::InfoBarResponse>(GTK_INFO_BAR(bar), &CrashMessage::onResponse, this);
  signals_.connect<signal::Destroy>(bar, &CrashMessage::onBarDestroyed, this);
  gtk_overlay_add_overlay(overlay, bar);
  gtk_widget_show_all(bar);
  bar_ = bar;
  // The dead page behind the bar takes neither clicks nor the focus.
  view_ = view;
  gtk_widget_set_sensitive(view, FALSE);
  gtk_widget_grab_focus(reload);
}

void CrashMessage::hide() {
  GtkWidget* bar = bar_;
  if (!bar) return;
  // Disconnected and cleared before the destruction, so onBarDestroyed doesn't run for a bar taken
  // down here.
  signals_.disconnect();
  bar_ = nullptr;
  if (view_) {
    gtk_widget_set_sensitive(view_, TRUE);
    gtk_widget_grab_focus(view_);
    view_ = nullptr;
  }
  gtk_widget_destroy(bar);
}

void CrashMessage::onResponse(GtkInfoBar*, gint response, gpointer data) {
  auto* self = static_cast<CrashMessage*>(data);
  if (response == kReload) {
    // Hidden first, so that bar_ is already null if the reload leads to another showOver. Close,
    // by contrast, leaves the bar up.
    self->hide();
    if (self->actions_.reload) self->actions_.reload();
  } else if (response == kClose && self->actions_.close) {
    self->actions_.close();
  }
}

void CrashMessage::onBarDestroyed(GtkWidget*, gpointer data) {
  auto* self = static_cast<CrashMessage*>(data);
  self->signals_.disconnect();
  self->bar_ = nullptr;
  // Only forgotten, not made sensitive again: the view may be going down together with the bar.
  self->view_ = nullptr;
}

}  // namespace tesvine::platform::gtk
