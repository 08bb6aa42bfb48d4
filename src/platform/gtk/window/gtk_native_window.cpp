/*
 * Builds a top-level GTK window from a description, answers questions about its geometry and
 * theme, and turns GTK signals into the WindowEvents callbacks. create() applies the description
 * first, connects the signals next and shows the window last, so the set-up calls reach no
 * listener. The last seen size, position and focus are stored, and an event that changes none of
 * them is dropped. Either side can die first: the destructor destroys a toolkit window that is
 * still there, while onDestroy clears window_ and leaves an object whose queries answer with
 * stored or empty values.
 */
#include "platform/gtk/window/gtk_native_window.h"

#include <cstdio>
#include <string>

#include "platform/gtk/window/icon_pixbuf.h"

namespace tesvine::platform::gtk {
namespace {

// Divides by the scale, rounding down unless roundUp is set: at scale 2, 801 becomes 400, or 401
// when rounded up. The cap keeps the result inside int and leaves room to multiply it back by a
// scale of up to 4.
int toToolkit(std::uint32_t physical, int scale, bool roundUp) {
  std::uint32_t value = physical / static_cast<std::uint32_t>(scale);
  if (roundUp && physical % static_cast<std::uint32_t>(scale) != 0) ++value;
  return static_cast<int>(std::min<std::uint32_t>(value, G_MAXINT / 4));
}

// Negative toolkit sizes count as zero, because the cast to unsigned would turn them into huge
// ones.
PhysicalSize toPhysical(int width, int height, int scale) {
  return {static_cast<std::uint32_t>(std::max(width, 0) * scale),
          static_cast<std::uint32_t>(std::max(height, 0) * scale)};
}

void applyBackground(GtkWidget* window, const Rgba& colour) {
  char css[128];
  std::snprintf(css, sizeof css, "window { background-color: rgba(%u,%u,%u,%.4f); }",
                unsigned{colour.red}, unsigned{colour.green}, unsigned{colour.blue},
                colour.alpha / 255.0);
  auto provider = GObjectRef<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
  // The style context takes its own reference, so the provider outlives the local handle.
  // Application priority places the rule above the theme's.
  gtk_style_context_add_provider(gtk_widget_get_style_context(window),
                                 GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

// An error return drops the half-built object, and its destructor destroys the toolkit window. No
// listener hears of that, since no signal is connected at that point.
Result<std::unique_ptr<GtkNativeWindow>> GtkNativeWindow::create(
    GtkEventLoop& loop, SystemTheme& theme, const WindowDescription& description,
    WindowEvents events) {
  loop.assertMainThread();
  std::unique_ptr<GtkNativeWindow> window(new GtkNativeWindow(loop, theme, std::move(events)));
  window->window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  if (!window->window_) return Error{"failed to create window"};
  window->configure(description);
  if (description.icon) {
    auto pixbuf = pixbufFromRgba(*description.icon);
    if (!pixbuf) return Error{pixbuf.error()};
    gtk_window_set_icon(window->window_, pixbuf->get());
  }
  // Must come after configure(), which sets the fixedTheme_ tested there, and before the window is
  // shown, because showing realizes it and onRealize has to be connected by then.
  window->connectSignals();
  GtkNativeWindow* self = window.get();
  window->hungPage_ = std::make_unique<HungPageWatch>(
      window->window_,
      description.applicationName.empty() ? description.title : description.applicationName,
      [self] { self->destroy(); });
  // A window created hidden is not presented either, whatever description.focus says, since
  // presenting would show it.
  if (description.visible) {
    gtk_widget_show(GTK_WIDGET(window->window_));
    if (description.focus && description.focusable) gtk_window_present(window->window_);
  }
  return window;
}

GtkNativeWindow::GtkNativeWindow(GtkEventLoop& loop, SystemTheme& theme, WindowEvents events)
    : loop_(loop), systemTheme_(theme), events_(std::move(events)) {}

// The order matters. Clearing *alive_ first tells a handler further up the stack, which holds its
// own copy of the pointer, to stop. The theme listener captures this and has to go too. Signals
// are disconnected before the widget is destroyed, so onDestroy does not run and no destroyed
// event is sent from here.
GtkNativeWindow::~GtkNativeWindow() {
  loop_.assertMainThread();
  *alive_ = false;
  if (themeSubscription_) systemTheme_.unsubscribe(themeSubscription_);
  windowSignals_.disconnect();
  hungPage_.reset();
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

void GtkNativeWindow::configure(const WindowDescription& description) {
  GtkWindow* window = window_;
  GtkWidget* widget = GTK_WIDGET(window);
  const int scale = this->scale();

  gtk_window_set_title(window, description.title.c_str());
  gtk_window_set_default_size(window, toToolkit(description.innerSize.width, scale, false),
                              toToolkit(description.innerSize.height, scale, false));
  // Stored as asked for, so a first configure event with the same size is not reported as a
  // resize. At scale 2, a width of 801 becomes 400 for GTK; if that comes back as 800, it does
  // count as a change.
  lastInnerSize_ = description.innerSize;

  GdkGeometry limits{};
  int mask = 0;
  // Minimums round up and maximums round down, so that rounding never loosens a limit: at scale 2,
  // a minimum of 801 becomes 401 and a maximum of 801 becomes 400.
  if (description.minInnerSize) {
    limits.min_width = toToolkit(description.minInnerSize->width, scale, true);
    limits.min_height = toToolkit(description.minInnerSize->height, scale, true);
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (description.maxInnerSize) {
    limits.max_width = toToolkit(description.maxInnerSize->width, scale, false);
    limits.max_height = toToolkit(description.maxInnerSize->height, scale, false);
    if (!description.minInnerSize) {
      // GDK reads both halves of a size hint pair.
      limits.min_width = 1;
      limits.min_height = 1;
      mask |= GDK_HINT_MIN_SIZE;
    }
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask) gtk_window_set_geometry_hints(window, nullptr, &limits, GdkWindowHints(mask));

  if (description.outerPosition) {
    // With the default north-west gravity the window manager puts the frame's top-left
    // corner at this point.
    gtk_window_set_gravity(window, GDK_GRAVITY_NORTH_WEST);
    gtk_window_move(window, description.outerPosition->x / scale,
                    description.outerPosition->y / scale);
    // Keeps the first configure event from reporting a move to the place the window was created
    // at.
    lastOuterPosition_ = *description.outerPosition;
  }

  // onRealize reads these flags later, once there is a GdkWindow to apply them to. The two limits
  // are kept so that changing one can send the other along with it.
  resizable_ = description.resizable;
  maximizable_ = description.maximizable;
  minimizable_ = description.minimizable;
  closable_ = description.closable;
  alwaysOnTop_ = description.alwaysOnTop;
  minInnerSize_ = description.minInnerSize;
  maxInnerSize_ = description.maxInnerSize;
  gtk_window_set_resizable(window, description.resizable);
  gtk_window_set_deletable(window, description.closable);
  gtk_window_set_decorated(window, description.decorations);
  gtk_window_set_skip_taskbar_hint(window, description.skipTaskbar);
  gtk_window_set_skip_pager_hint(window, description.skipTaskbar);
  gtk_window_set_keep_above(window, description.alwaysOnTop);
  // Above and below exclude each other; when both are asked for, above wins.
  gtk_window_set_keep_below(window, description.alwaysOnBottom && !description.alwaysOnTop);
  gtk_window_set_accept_focus(window, description.focusable);
  gtk_window_set_focus_on_map(window, description.focus && description.focusable);

  // The visual has to be chosen before the window is realized. Without an RGBA visual the default
  // one stays. App-paintable stops GTK from drawing the themed background, and a background colour
  // in the description is ignored for a transparent window.
  if (description.transparent) {
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget))) {
      gtk_widget_set_visual(widget, visual);
    }
    gtk_widget_set_app_paintable(widget, TRUE);
  } else if (description.backgroundColor) {
    applyBackground(widget, *description.backgroundColor);
  }

  if (description.fullscreen) gtk_window_fullscreen(window);
  if (description.maximized) gtk_window_maximize(window);

  // A theme in the description pins the window: connectSignals() then makes no subscription, and
  // followSystemTheme() returns early.
  fixedTheme_ = description.theme;
  theme_ = fixedTheme_.value_or(systemTheme_.current());
  applyThemeToToolkit(theme_);
}

// Each handler receives this as its user data, so windowSignals_ has to be disconnected before the
// object goes away. Without a subscription themeSubscription_ stays 0, which the destructor takes
// to mean there is nothing to remove.
void GtkNativeWindow::connectSignals() {
  GtkWidget* widget = GTK_WIDGET(window_);
  SignalConnections& signals = windowSignals_;
  signals.connect<signal::Realize>(widget, &GtkNativeWindow::onRealize, this);
  signals.connect<signal::ConfigureEvent>(widget, &GtkNativeWindow::onConfigure, this);
  signals.connect<signal::Notify>(G_OBJECT(widget), "is-active", &GtkNativeWindow::onActiveChanged,
                                  this);
  signals.connect<signal::Notify>(G_OBJECT(widget), "scale-factor",
                                  &GtkNativeWindow::onScaleChanged, this);
  signals.connect<signal::DeleteEvent>(widget, &GtkNativeWindow::onDelete, this);
  signals.connect<signal::Destroy>(widget, &GtkNativeWindow::onDestroy, this);
  if (!fixedTheme_) {
    themeSubscription_ =
        systemTheme_.subscribe([this](Theme system) { followSystemTheme(system); });
  }
}

// Never below 1, because callers divide by the result.
int GtkNativeWindow::scale() const {
  int scale = window_ ? gtk_widget_get_scale_factor(GTK_WIDGET(window_)) : 1;
  return scale < 1 ? 1 : scale;
}

// Does nothing until the window is realized, which is why onRealize calls it. Maximizing is
// offered only to a window that can also be resized: with resizable_ false and the other flags
// true, the result is move, minimize and close.
void GtkNativeWindow::applyWindowFunctions() {
  GdkWindow* gdkWindow = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
  if (!gdkWindow) return;
  // Motif hints: what the window manager offers in the frame and the window menu.
  int functions = GDK_FUNC_MOVE;
  if (resizable_) functions |= GDK_FUNC_RESIZE;
  if (minimizable_) functions |= GDK_FUNC_MINIMIZE;
  if (maximizable_ && resizable_) functions |= GDK_FUNC_MAXIMIZE;
  if (closable_) functions |= GDK_FUNC_CLOSE;
  gdk_window_set_functions(gdkWindow, GdkWMFunction(functions));
}

void GtkNativeWindow::followSystemTheme(Theme system) {
  if (fixedTheme_ || system == theme_) return;
  // Stored before the callback, so a listener that asks theme() already gets the new value.
  theme_ = system;
  applyThemeToToolkit(theme_);
  if (events_.themeChanged) loop_.guard([&] { events_.themeChanged(system); });
}

std::string GtkNativeWindow::title() const {
  loop_.assertMainThread();
  if (!window_) return {};
  const char* title = gtk_window_get_title(window_);
  return title ? title : "";
}

// Origin of the client area on the root window, without the frame. With no GdkWindow there is no
// origin to ask for, so the last known outer position stands in.
PhysicalPosition GtkNativeWindow::innerPosition() const {
  loop_.assertMainThread();
  GdkWindow* gdkWindow = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
  if (!gdkWindow) return lastOuterPosition_;
  int x = 0;
  int y = 0;
  gdk_window_get_origin(gdkWindow, &x, &y);
  return {x * scale(), y * scale()};
}

// Includes the frame the window manager draws, so it can lie above and to the left of
// innerPosition().
PhysicalPosition GtkNativeWindow::outerPosition() const {
  loop_.assertMainThread();
  GdkWindow* gdkWindow = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
  if (!gdkWindow) return lastOuterPosition_;
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdkWindow, &frame);
  return {frame.x * scale(), frame.y * scale()};
}

PhysicalSize GtkNativeWindow::innerSize() const {
  loop_.assertMainThread();
  GdkWindow* gdkWindow = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
  if (!gdkWindow) return lastInnerSize_;
  return toPhysical(gdk_window_get_width(gdkWindow), gdk_window_get_height(gdkWindow), scale());
}

// Without a GdkWindow the frame is unknown, and the answer is the inner size with no decorations
// added.
PhysicalSize GtkNativeWindow::outerSize() const {
  loop_.assertMainThread();
  GdkWindow* gdkWindow = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
  if (!gdkWindow) return lastInnerSize_;
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdkWindow, &frame);
  return toPhysical(frame.width, frame.height, scale());
}

Theme GtkNativeWindow::theme() const {
  loop_.assertMainThread();
  return theme_;
}

double GtkNativeWindow::scaleFactor() const {
  loop_.assertMainThread();
  return scale();
}

bool GtkNativeWindow::isVisible() const {
  loop_.assertMainThread();
  return window_ && gtk_widget_get_visible(GTK_WIDGET(window_));
}

bool GtkNativeWindow::isMaximized() const {
  loop_.assertMainThread();
  return window_ && gtk_window_is_maximized(window_);
}

// An image that pixbufFromRgba rejects leaves the current icon in place, whereas in create() it
// fails the whole call.
void GtkNativeWindow::setIcon(const RgbaImage& icon) {
  loop_.assertMainThread();
  if (!window_) return;
  auto pixbuf = pixbufFromRgba(icon);
  if (pixbuf) gtk_window_set_icon(window_, pixbuf->get());
}

void GtkNativeWindow::hide() {
  loop_.assertMainThread();
  if (window_) gtk_widget_hide(GTK_WIDGET(window_));
}

// Closes without asking closeRequested. GTK runs onDestroy during this call, and its listener may
// delete this object, so nothing of it may be used afterwards.
void GtkNativeWindow::destroy() {
  loop_.assertMainThread();
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

void GtkNativeWindow::onRealize(GtkWidget*, gpointer self) {
  static_cast<GtkNativeWindow*>(self)->applyWindowFunctions();
}

// Reports resized and moved separately, each only when its value differs from the stored one. An
// event of 400x300 at scale 2 is compared as 800x600. The stored value is updated before the
// callback, so a nested event with the same value is not reported twice.
gboolean GtkNativeWindow::onConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  const int scale = self->scale();
  const PhysicalSize size = toPhysical(event->width, event->height, scale);
  const PhysicalPosition position = self->outerPosition();
  std::shared_ptr<bool> alive = self->alive_;
  self->loop_.guard([&] {
    if (size != self->lastInnerSize_) {
      self->lastInnerSize_ = size;
      if (self->events_.resized) self->events_.resized(size);
    }
    // The resized listener may have deleted this object; the local copy of the pointer is what
    // makes this test possible.
    if (!*alive) return;
    if (position != self->lastOuterPosition_) {
      self->lastOuterPosition_ = position;
      if (self->events_.moved) self->events_.moved(position);
    }
  });
  return FALSE;  // GTK needs the event too, to lay out the children
}

void GtkNativeWindow::onActiveChanged(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  bool active = self->window_ && gtk_window_is_active(self->window_);
  if (active == self->active_) return;
  self->active_ = active;
  if (self->events_.focusChanged) self->loop_.guard([&] { self->events_.focusChanged(active); });
}

// Leaves lastInnerSize_ alone, so a configure event that brings a new physical size still reports
// resized.
void GtkNativeWindow::onScaleChanged(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  const double scale = self->scale();
  const PhysicalSize size = self->innerSize();
  if (self->events_.scaleChanged) {
    self->loop_.guard([&] { self->events_.scaleChanged(scale, size); });
  }
}

// With no closeRequested listener the window closes. With one, the answer starts as false, so the
// window stays open unless the listener returns true.
gboolean GtkNativeWindow::onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  bool close = true;
  if (self->events_.closeRequested) {
    close = false;
    std::shared_ptr<bool> alive = self->alive_;
    self->loop_.guard([&] { close = self->events_.closeRequested(); });
    // The listener may have deleted the object, so from here on only locals are used.
    if (!*alive) return close ? FALSE : TRUE;
    // Held by a page listener: a page that has stopped running would hold it for good.
    if (!close && self->hungPage_) self->hungPage_->closeHeld();
  }
  // FALSE lets GTK go on and destroy the window.
  return close ? FALSE : TRUE;
}

// window_ is cleared before the listener runs, so a destructor started from there does not destroy
// the widget a second time.
void GtkNativeWindow::onDestroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  self->windowSignals_.disconnect();
  self->hungPage_.reset();
  self->window_ = nullptr;
  // The listener may drop this object: nothing of it is touched afterwards.
  std::function<void()> destroyed = std::move(self->events_.destroyed);
  GtkEventLoop& loop = self->loop_;
  if (destroyed) loop.guard(destroyed);
}

}  // namespace tesvine::platform::gtk
