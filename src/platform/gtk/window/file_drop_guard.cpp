/*
 * Follows one file drag at a time over the web view and turns GTK's drag signals into enter, over,
 * drop and leave reports. The first motion of a drag that offers a URI list asks for its data, and
 * the phase goes from Fetching to Entered once local paths arrive, or to Ignored when there are
 * none. Leaves are held back until the current event is done, because a drop or another motion can
 * cancel them. Reports run host code, which may destroy the guard, so code that goes on after one
 * holds its own copy of alive_.
 */
#include "platform/gtk/window/file_drop_guard.h"

namespace tesvine::platform::gtk {
namespace {

GdkAtom uriListTarget() {
  return gdk_atom_intern_static_string("text/uri-list");
}

bool carriesUriList(GdkDragContext* context) {
  for (GList* item = gdk_drag_context_list_targets(context); item; item = item->next) {
    if (GDK_POINTER_TO_ATOM(item->data) == uriListTarget()) return true;
  }
  return false;
}

std::vector<std::string> localPaths(GtkSelectionData* data) {
  std::vector<std::string> paths;
  GOwned<char*> uris(gtk_selection_data_get_uris(data));
  if (!uris) return paths;
  for (char** uri = uris.get(); *uri; ++uri) {
    GOwned<char> path(g_filename_from_uri(*uri, nullptr, nullptr));
    if (path) paths.emplace_back(path.get());
  }
  return paths;
}

}  // namespace

FileDropGuard::FileDropGuard(GtkEventLoop& loop, GtkWidget* view, Reporter report)
    : loop_(loop), view_(view), report_(std::move(report)) {
  // Connected before the engine's class handlers run, so stopping here hides the drag.
  signals_.connect<signal::DragMotion>(view_, &FileDropGuard::onMotion, this);
  signals_.connect<signal::DragLeave>(view_, &FileDropGuard::onLeave, this);
  signals_.connect<signal::DragDrop>(view_, &FileDropGuard::onDrop, this);
  signals_.connect<signal::DragDataReceived>(view_, &FileDropGuard::onDataReceived, this);
}

FileDropGuard::~FileDropGuard() {
  *alive_ = false;
  // The idle source holds a bare pointer to this object, so it must not outlive it.
  cancelPendingLeave();
  signals_.disconnect();
}

double FileDropGuard::physical(gint coordinate) const {
  // GTK gives logical coordinates: 150 at scale factor 2 becomes 300.
  return static_cast<double>(coordinate) * gtk_widget_get_scale_factor(view_);
}

void FileDropGuard::report(DragEvent::Kind kind, bool withPaths) {
  DragEvent event;
  event.kind = kind;
  if (withPaths) event.paths = paths_;
  event.x = x_;
  event.y = y_;
  if (report_) loop_.guard([&] { report_(event); });
}

// Leaves fetching_ alone, so data that arrives after the drag has ended is still known as the
// guard's own and kept from the engine. The position stays too, for the Leave report that follows
// a reset.
void FileDropGuard::reset() {
  drag_ = nullptr;
  phase_ = Phase::Idle;
  paths_.clear();
  dropPending_ = false;
}

void FileDropGuard::cancelPendingLeave() {
  if (leaveSource_) {
    g_source_remove(leaveSource_);
    leaveSource_ = 0;
  }
}

void FileDropGuard::begin(GdkDragContext* context, guint time) {
  settleLeave();  // a drag that left without its leave settled yet ends first
  if (!*alive_) return;
  reset();
  drag_ = context;
  phase_ = Phase::Fetching;
  // Set before the request, so onDataReceived can recognise the answer however soon it comes.
  fetching_ = context;
  gtk_drag_get_data(view_, context, uriListTarget(), time);
}

gboolean FileDropGuard::onMotion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                                 gpointer data) {
  auto* self = static_cast<FileDropGuard*>(data);
  if (context != self->drag_) {
    // FALSE lets the emission go on to the engine. drag_ is not set for such a drag, so its next
    // motion is tested afresh.
    if (!carriesUriList(context)) return FALSE;
    self->begin(context, time);
    if (!*self->alive_ || context != self->drag_) return TRUE;
  }
  if (self->phase_ == Phase::Ignored) return FALSE;
  self->cancelPendingLeave();  // still inside: the leave was only the pointer passing a child
  self->x_ = self->physical(x);
  self->y_ = self->physical(y);
  // The drag is accepted as a copy even while its data is still being fetched; Over reports wait
  // for Entered, but the position is stored at once so that Enter carries the latest one.
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  if (self->phase_ == Phase::Entered) self->report(DragEvent::Kind::Over, false);
  return TRUE;
}

void FileDropGuard::onDataReceived(GtkWidget* widget, GdkDragContext* context, gint, gint,
                                   GtkSelectionData* selection, guint, guint, gpointer data) {
  auto* self = static_cast<FileDropGuard*>(data);
  if (context != self->fetching_) return;  // the engine asked for this one
  g_signal_stop_emission_by_name(widget, signal::DragDataReceived::kName);
  self->fetching_ = nullptr;
  if (context != self->drag_ || self->phase_ != Phase::Fetching) return;  // already over

  self->paths_ = localPaths(selection);
  if (self->paths_.empty()) {
    // A link rather than files: nothing to report.
    self->phase_ = Phase::Ignored;
    // onDrop has already claimed this drop by returning TRUE, so the drag has to be finished here,
    // as failed.
    if (self->dropPending_) {
      gtk_drag_finish(context, FALSE, FALSE, self->dropTime_);
      self->reset();
    }
    return;
  }
  self->phase_ = Phase::Entered;
  std::shared_ptr<bool> alive = self->alive_;
  self->report(DragEvent::Kind::Enter, true);
  // A drop that came during the fetch is completed now, so the host still gets Enter before Drop.
  if (*alive && self->dropPending_) self->finishDrop(self->dropTime_);
}

gboolean FileDropGuard::onDrop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                               gpointer data) {
  auto* self = static_cast<FileDropGuard*>(data);
  if (context != self->drag_ || self->phase_ == Phase::Ignored) return FALSE;
  // GTK announces a leave right before every drop; this drop supersedes it.
  self->cancelPendingLeave();
  self->x_ = self->physical(x);
  self->y_ = self->physical(y);
  if (self->phase_ == Phase::Entered) {
    self->finishDrop(time);
  } else {
    // No paths to report yet: the drop waits for onDataReceived, which needs this event's time to
    // finish the drag.
    self->dropPending_ = true;
    self->dropTime_ = time;
  }
  return TRUE;
}

void FileDropGuard::finishDrop(guint time) {
  // Copied because the report may destroy the guard; the drag source is still told that the drop
  // succeeded, and the FALSE tells it not to delete the original.
  GdkDragContext* context = drag_;
  std::shared_ptr<bool> alive = alive_;
  report(DragEvent::Kind::Drop, true);
  gtk_drag_finish(context, TRUE, FALSE, time);
  if (*alive) reset();
}

void FileDropGuard::onLeave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  auto* self = static_cast<FileDropGuard*>(data);
  if (context != self->drag_ || self->phase_ == Phase::Ignored) {
    // The engine was handling this drag, so its leave passes through and only the guard's state is
    // cleared.
    if (context == self->drag_) self->reset();
    return;
  }
  g_signal_stop_emission_by_name(widget, signal::DragLeave::kName);
  // Wait until the current event is handled: a drop may follow at once.
  if (!self->leaveSource_) {
    // High priority runs this ahead of further window-system events, yet not before the handler
    // for the current one returns.
    self->leaveSource_ =
        g_idle_add_full(G_PRIORITY_HIGH, &FileDropGuard::onLeaveSettled, self, nullptr);
  }
}

gboolean FileDropGuard::onLeaveSettled(gpointer data) {
  auto* self = static_cast<FileDropGuard*>(data);
  self->leaveSource_ = 0;
  self->settleLeave();
  return G_SOURCE_REMOVE;
}

void FileDropGuard::settleLeave() {
  if (!drag_) return;
  cancelPendingLeave();
  // Read before the reset wipes it. A drag that leaves while still Fetching was never announced,
  // so it ends without a Leave.
  bool entered = phase_ == Phase::Entered;
  reset();
  if (entered) report(DragEvent::Kind::Leave, false);
}

}  // namespace tesvine::platform::gtk
