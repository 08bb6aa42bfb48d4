#pragma once

#include <gdk/gdk.h>

#include <optional>

#include "platform/gtk/gtk_event_loop.h"
#include "platform/gtk/window/system_theme.h"
#include "platform/screens.h"

namespace tesvine::platform::gtk {

// Monitors of the default display. GDK measures in application pixels; everything leaving
// here is multiplied by the monitor's integer scale into physical pixels.
class GtkScreens final : public Screens {
 public:
  GtkScreens(const GtkEventLoop& loop, SystemTheme& theme) : loop_(loop), theme_(theme) {}

  std::vector<MonitorInfo> monitors() const override;
  std::optional<MonitorInfo> primaryMonitor() const override;
  std::optional<MonitorInfo> monitorAt(PhysicalPosition point) const override;
  CursorPoint cursorPosition() const override;
  Theme systemTheme() const override;
  FrameExtents decoratedFrame(double scaleFactor) const override;

 private:
  const GtkEventLoop& loop_;
  SystemTheme& theme_;
  mutable std::optional<FrameExtents> frame_;  // asked once: it does not change per run
};

// A GDK monitor as the seam describes it, in physical pixels.
MonitorInfo describeMonitor(GdkMonitor* monitor);

}  // namespace tesvine::platform::gtk
