#include "platform/gtk/web_view/hung_page_watch.h"

namespace tesvine::platform::gtk {
namespace {

// How long a held close request counts as waiting on the page. The engine reports a web
// process that leaves input unanswered for about 3 s; a page still answering well after that
// has had its chance to act on the request, and a hang that begins later is not this
// request's business (the next close request asks again).
constexpr gint64 kCloseWaitMicroseconds = gint64{10} * G_USEC_PER_SEC;

WebKitWebView* findWebView(GtkWidget* widget) {
  if (!widget) return nullptr;
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  WebKitWebView* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child && !found; child = child->next) {
    found = findWebView(GTK_WIDGET(child->data));
  }
  g_list_free(children);
  return found;
}

// A scroll that moves nothing, at the middle of the view. The engine starts its
// responsiveness timer only when it hands the web process input, and a close request comes
// from the window manager, not as input to the page; a still wheel event is input the
// engine times but does not pass to the page as a DOM event (WebKitGTK 2.50).
void sendStillScroll(WebKitWebView* view) {
  GtkWidget* widget = GTK_WIDGET(view);
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!window || !pointer || !gtk_widget_get_realized(widget)) return;
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  // The allocation counts from the parent's window unless the view has a window of its own.
  const bool own = gtk_widget_get_has_window(widget);
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.window = GDK_WINDOW(g_object_ref(window));
  event->scroll.send_event = TRUE;
  event->scroll.time = GDK_CURRENT_TIME;
  event->scroll.direction = GDK_SCROLL_SMOOTH;
  event->scroll.delta_x = 0;
  event->scroll.delta_y = 0;
  event->scroll.x = (own ? 0 : area.x) + area.width / 2.0;
  event->scroll.y = (own ? 0 : area.y) + area.height / 2.0;
  gdk_event_set_device(event, pointer);
  gtk_widget_event(widget, event);
  gdk_event_free(event);
}

}  // namespace

HungPageWatch::HungPageWatch(GtkWindow* window, std::string applicationName,
                             std::function<void()> close)
    : window_(window), applicationName_(std::move(applicationName)), close_(std::move(close)) {}

HungPageWatch::~HungPageWatch() {
  viewSignals_.disconnect();
  dialog_.reset();
}

void HungPageWatch::closeHeld() {
  WebKitWebView* view = findWebView(gtk_bin_get_child(GTK_BIN(window_)));
  if (!view) return;
  watch(view);
  closeWaitsUntil_ = g_get_monotonic_time() + kCloseWaitMicroseconds;
  if (!webkit_web_view_get_is_web_process_responsive(view)) {
    ask();
    return;
  }
  sendStillScroll(view);
}

void HungPageWatch::watch(WebKitWebView* view) {
  if (view == view_) return;
  viewSignals_.disconnect();
  view_ = view;
  viewSignals_.connect<signal::Notify>(G_OBJECT(view), "is-web-process-responsive",
                                       &HungPageWatch::onResponsiveChanged, this);
  viewSignals_.connect<signal::Destroy>(GTK_WIDGET(view), &HungPageWatch::onViewDestroyed, this);
}

bool HungPageWatch::closeWaiting() const {
  return g_get_monotonic_time() < closeWaitsUntil_;
}

void HungPageWatch::ask() {
  if (!dialog_) {
    dialog_ = std::make_unique<UnresponsiveDialog>(
        window_, applicationName_, [this](UnresponsiveDialog::Answer answer) { answered(answer); });
  }
  dialog_->present();
}

void HungPageWatch::answered(UnresponsiveDialog::Answer answer) {
  dialog_.reset();
  closeWaitsUntil_ = 0;
  if (answer != UnresponsiveDialog::Answer::Close) return;
  std::function<void()> close = close_;
  // Destroying the window may destroy this object: nothing of it is touched afterwards.
  close();
}

void HungPageWatch::onResponsiveChanged(GObject* view, GParamSpec*, gpointer data) {
  auto* self = static_cast<HungPageWatch*>(data);
  if (webkit_web_view_get_is_web_process_responsive(WEBKIT_WEB_VIEW(view))) {
    // The page runs again and gets to act on the request itself.
    self->dialog_.reset();
    self->closeWaitsUntil_ = 0;
  } else if (self->closeWaiting()) {
    self->ask();
  }
}

void HungPageWatch::onViewDestroyed(GtkWidget*, gpointer data) {
  auto* self = static_cast<HungPageWatch*>(data);
  self->viewSignals_.disconnect();
  self->view_ = nullptr;
  // No page is left to wait for.
  self->dialog_.reset();
}

}  // namespace tesvine::platform::gtk
