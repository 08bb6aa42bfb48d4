// What a GTK window reports about itself, and the changes the window commands make.

#include <algorithm>

#include "platform/gtk/window/gtk_native_window.h"
#include "platform/gtk/window/gtk_screens.h"

namespace tesvine::platform::gtk {
namespace {

// Rounds down and caps the result to stay inside int: at scale 2, 1001 becomes 500.
int toApplicationPixels(std::uint32_t physical, int scale) {
  return static_cast<int>(
      std::min<std::uint32_t>(physical / static_cast<std::uint32_t>(scale), G_MAXINT / 4));
}

}  // namespace

// Without a GdkWindow no flag is set, which states() reads as neither fullscreen nor minimized.
GdkWindowState GtkNativeWindow::gdkState() const {
  GdkWindow* gdkWindow = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
  return gdkWindow ? gdk_window_get_state(gdkWindow) : GdkWindowState(0);
}

// Mixes two kinds of answer: fullscreen, minimized, maximized and focused follow what the window
// system has reported, while maximizable, minimizable and always-on-top repeat the values last
// asked for. Once the window is destroyed, the defaults of WindowStates are returned with visible
// set to false.
WindowStates GtkNativeWindow::states() const {
  WindowStates states;
  if (!window_) {
    states.visible = false;
    return states;
  }
  const GdkWindowState state = gdkState();
  states.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  states.minimized = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  states.maximized = gtk_window_is_maximized(window_);
  states.focused = gtk_window_is_active(window_);
  states.decorated = gtk_window_get_decorated(window_);
  states.resizable = gtk_window_get_resizable(window_);
  states.maximizable = maximizable_;
  states.minimizable = minimizable_;
  states.closable = gtk_window_get_deletable(window_);
  states.visible = gtk_widget_get_visible(GTK_WIDGET(window_));
  states.enabled = gtk_widget_get_sensitive(GTK_WIDGET(window_));
  states.alwaysOnTop = alwaysOnTop_;
  return states;
}

// Empty until the window is realized, because GDK finds the monitor through the GdkWindow.
std::optional<MonitorInfo> GtkNativeWindow::currentMonitor() const {
  GdkWindow* gdkWindow = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
  if (!gdkWindow) return std::nullopt;
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_window(gdk_window_get_display(gdkWindow), gdkWindow);
  if (!monitor) return std::nullopt;
  return describeMonitor(monitor);
}

void GtkNativeWindow::show() {
  if (window_) gtk_widget_show(GTK_WIDGET(window_));
}

// Only a request to the window manager, as are the other state changes here; states() can show the
// old value until it has been carried out.
void GtkNativeWindow::maximize() {
  if (window_) gtk_window_maximize(window_);
}

void GtkNativeWindow::unmaximize() {
  if (window_) gtk_window_unmaximize(window_);
}

void GtkNativeWindow::minimize() {
  if (window_) gtk_window_iconify(window_);
}

void GtkNativeWindow::unminimize() {
  if (window_) gtk_window_deiconify(window_);
}

// Presenting also shows a hidden window and restores a minimized one.
void GtkNativeWindow::focus() {
  if (window_) gtk_window_present(window_);
}

void GtkNativeWindow::setTitle(const std::string& title) {
  if (window_) gtk_window_set_title(window_, title.c_str());
}

void GtkNativeWindow::setInnerSize(PhysicalSize size) {
  if (!window_) return;
  const int scale = this->scale();
  // GTK requires sizes above zero, and rounding can reach it: at scale 2, a width of 1 becomes 0
  // and is raised to 1.
  gtk_window_resize(window_, std::max(1, toApplicationPixels(size.width, scale)),
                    std::max(1, toApplicationPixels(size.height, scale)));
}

// Rebuilds both limits from the stored values, since each call replaces the hints set before. With
// neither limit stored the mask is 0, which lifts the earlier ones. A maximum of 1000x800 alone,
// at scale 2, gives a minimum of 1x1 and a maximum of 500x400.
void GtkNativeWindow::applySizeLimits() {
  if (!window_) return;
  const int scale = this->scale();
  GdkGeometry limits{};
  int mask = 0;
  limits.min_width = 1;
  limits.min_height = 1;
  if (minInnerSize_) {
    limits.min_width = std::max(1, toApplicationPixels(minInnerSize_->width, scale));
    limits.min_height = std::max(1, toApplicationPixels(minInnerSize_->height, scale));
  }
  // A maximum alone also sets the minimum bit, so that the 1x1 filled in above counts.
  if (minInnerSize_ || maxInnerSize_) mask |= GDK_HINT_MIN_SIZE;
  if (maxInnerSize_) {
    limits.max_width = toApplicationPixels(maxInnerSize_->width, scale);
    limits.max_height = toApplicationPixels(maxInnerSize_->height, scale);
    mask |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(window_, nullptr, &limits, GdkWindowHints(mask));
}

void GtkNativeWindow::setMinInnerSize(std::optional<PhysicalSize> size) {
  minInnerSize_ = size;
  applySizeLimits();
}

void GtkNativeWindow::setMaxInnerSize(std::optional<PhysicalSize> size) {
  maxInnerSize_ = size;
  applySizeLimits();
}

// Division truncates towards zero, so -101 at scale 2 becomes -50. The stored position is left to
// onConfigure, which then reports the move.
void GtkNativeWindow::setOuterPosition(PhysicalPosition position) {
  if (!window_) return;
  const int scale = this->scale();
  gtk_window_move(window_, position.x / scale, position.y / scale);
}

void GtkNativeWindow::setFullscreen(bool fullscreen) {
  if (!window_) return;
  if (fullscreen) {
    gtk_window_fullscreen(window_);
  } else {
    gtk_window_unfullscreen(window_);
  }
}

void GtkNativeWindow::setAlwaysOnTop(bool onTop) {
  // Remembered here because GTK 3 has no getter for it; states() reads this field.
  alwaysOnTop_ = onTop;
  if (window_) gtk_window_set_keep_above(window_, onTop);
}

void GtkNativeWindow::setDecorations(bool decorated) {
  if (window_) gtk_window_set_decorated(window_, decorated);
}

// The window functions are worked out again because maximizing is offered only while the window is
// resizable.
void GtkNativeWindow::setResizable(bool resizable) {
  resizable_ = resizable;
  if (!window_) return;
  gtk_window_set_resizable(window_, resizable);
  applyWindowFunctions();
}

void GtkNativeWindow::requestClose() {
  if (!window_) return;
  // The same path as the close button: delete-event, then destroy when it is allowed.
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window_));
  // The event owns a reference to its window and gdk_event_free drops it, hence the extra one
  // taken here.
  event->any.window = gdkWindow ? GDK_WINDOW(g_object_ref(gdkWindow)) : nullptr;
  event->any.send_event = TRUE;
  // May destroy the window and, through its listener, this object; only the local event is touched
  // afterwards.
  gtk_main_do_event(event);
  gdk_event_free(event);
}

}  // namespace tesvine::platform::gtk
