#pragma once

#include <gdk/gdk.h>

#include <optional>

#include "platform/gtk/system_theme.h"
#include "platform/screens.h"

namespace tesvine::platform::gtk {

// Monitors of the default display. GDK measures in application pixels; everything leaving
// here is multiplied by the monitor's integer scale into physical pixels.
class GtkScreens final : public Screens {
 public:
  explicit GtkScreens(SystemTheme& theme) : theme_(theme) {}

  std::vector<MonitorInfo> monitors() const override;
  std::optional<MonitorInfo> primaryMonitor() const override;
  std::optional<MonitorInfo> monitorAt(PhysicalPosition point) const override;
  CursorPoint cursorPosition() const override;
  Theme systemTheme() const override { return theme_.current(); }
  FrameExtents decoratedFrame(double scaleFactor) const override;

 private:
  SystemTheme& theme_;
  mutable std::optional<FrameExtents> frame_;  // asked once: it does not change per run
};

MonitorInfo describeMonitor(GdkMonitor* monitor);

}  // namespace tesvine::platform::gtk
