/*
 * Describes the monitors, pointer, theme and window frame of the default display. The monitor
 * queries all go through describeMonitor, which scales GDK's application pixels to physical ones,
 * so monitorAt can compare physical points directly. Without a display they return an empty
 * result. The frame is asked for once and kept.
 */
#include "platform/gtk/window/gtk_screens.h"

#include "platform/gtk/window/frame_extents.h"

namespace tesvine::platform::gtk {
namespace {

PhysicalPosition scaledPosition(const GdkRectangle& rect, int scale) {
  return {rect.x * scale, rect.y * scale};
}

// Empty or negative sides become 0 before the cast to unsigned.
PhysicalSize scaledSize(const GdkRectangle& rect, int scale) {
  return {static_cast<std::uint32_t>(rect.width > 0 ? rect.width * scale : 0),
          static_cast<std::uint32_t>(rect.height > 0 ? rect.height * scale : 0)};
}

}  // namespace

// Position and size use this monitor's own scale: 1280x720 at scale 2 is reported as 2560x1440.
MonitorInfo describeMonitor(GdkMonitor* monitor) {
  MonitorInfo info;
  int scale = gdk_monitor_get_scale_factor(monitor);
  if (scale < 1) scale = 1;
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  GdkRectangle work;
  gdk_monitor_get_workarea(monitor, &work);
  // An empty work area is replaced by the whole monitor, so callers get a usable rectangle.
  if (work.width <= 0 || work.height <= 0) work = geometry;
  if (const char* model = gdk_monitor_get_model(monitor)) info.name = model;
  info.position = scaledPosition(geometry, scale);
  info.size = scaledSize(geometry, scale);
  info.workPosition = scaledPosition(work, scale);
  info.workSize = scaledSize(work, scale);
  info.scaleFactor = scale;
  return info;
}

std::vector<MonitorInfo> GtkScreens::monitors() const {
  loop_.assertMainThread();
  std::vector<MonitorInfo> result;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return result;
  int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) {
      result.push_back(describeMonitor(monitor));
    }
  }
  return result;
}

std::optional<MonitorInfo> GtkScreens::primaryMonitor() const {
  loop_.assertMainThread();
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // X servers without RandR, and many set-ups, name no primary monitor.
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  return describeMonitor(monitor);
}

// Right and bottom edges are exclusive: with two monitors 1920 wide side by side, x = 1920 belongs
// to the second. The sums are done in 64 bits so that position plus size cannot overflow. A point
// in a gap between monitors gives no value.
std::optional<MonitorInfo> GtkScreens::monitorAt(PhysicalPosition point) const {
  loop_.assertMainThread();
  for (const MonitorInfo& info : monitors()) {
    std::int64_t left = info.position.x;
    std::int64_t top = info.position.y;
    if (point.x >= left && point.y >= top && point.x < left + std::int64_t{info.size.width} &&
        point.y < top + std::int64_t{info.size.height}) {
      return info;
    }
  }
  return std::nullopt;
}

CursorPoint GtkScreens::cursorPosition() const {
  loop_.assertMainThread();
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {};
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return {};
  double x = 0;
  double y = 0;
  gdk_device_get_position_double(pointer, nullptr, &x, &y);
  int scale = 1;
  // The pointer is scaled by the monitor it is on; with no monitor found the scale stays 1.
  if (GdkMonitor* monitor =
          gdk_display_get_monitor_at_point(display, static_cast<int>(x), static_cast<int>(y))) {
    scale = gdk_monitor_get_scale_factor(monitor);
  }
  return {x * scale, y * scale};
}

Theme GtkScreens::systemTheme() const {
  loop_.assertMainThread();
  return theme_.current();
}

FrameExtents GtkScreens::decoratedFrame(double) const {
  loop_.assertMainThread();
  // X11 window managers draw frames in device pixels whatever the monitor's scale.
  if (!frame_) frame_ = queryFrameExtents(gdk_display_get_default());
  return *frame_;
}

}  // namespace tesvine::platform::gtk
