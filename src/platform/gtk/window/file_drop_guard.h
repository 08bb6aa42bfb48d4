#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/glib/glib_signals.h"
#include "platform/gtk/gtk_event_loop.h"
#include "platform/native_web_view.h"

namespace tesvine::platform::gtk {

// Takes drags that carry files (a text/uri-list) away from the web view, so the page never
// sees a file drop, and reports them to the host instead: enter (with the paths, once the
// data has arrived), over, drop or leave, at client positions in physical pixels. Other
// drags reach the engine untouched.
class FileDropGuard {
 public:
  using Reporter = std::function<void(const DragEvent&)>;

  FileDropGuard(GtkEventLoop& loop, GtkWidget* view, Reporter report);
  ~FileDropGuard();
  FileDropGuard(const FileDropGuard&) = delete;
  FileDropGuard& operator=(const FileDropGuard&) = delete;

 private:
  enum class Phase { Idle, Fetching, Entered, Ignored };

  static gboolean onMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                           gpointer self);
  static void onLeave(GtkWidget* widget, GdkDragContext* context, guint time, gpointer self);
  static gboolean onDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                         gpointer self);
  static void onDataReceived(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                             GtkSelectionData* data, guint info, guint time, gpointer self);
  static gboolean onLeaveSettled(gpointer self);

  void begin(GdkDragContext* context, guint time);
  void finishDrop(guint time);
  void settleLeave();
  void cancelPendingLeave();
  void reset();
  void report(DragEvent::Kind kind, bool withPaths);
  double physical(gint coordinate) const;

  GtkEventLoop& loop_;
  GtkWidget* view_;
  Reporter report_;
  SignalConnections signals_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  GdkDragContext* drag_ = nullptr;      // identity only: the drag being followed
  GdkDragContext* fetching_ = nullptr;  // identity only: the drag whose data was asked for
  Phase phase_ = Phase::Idle;
  std::vector<std::string> paths_;
  double x_ = 0;
  double y_ = 0;
  bool dropPending_ = false;
  guint dropTime_ = 0;
  guint leaveSource_ = 0;
};

}  // namespace tesvine::platform::gtk
