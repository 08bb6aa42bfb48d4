#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/geometry.h"

namespace tesvine::platform {

class Screens {
 public:
  virtual ~Screens() = default;
  virtual std::vector<MonitorInfo> monitors() const = 0;
  virtual std::optional<MonitorInfo> primaryMonitor() const = 0;
  // The monitor whose full rectangle contains the physical point.
  virtual std::optional<MonitorInfo> monitorAt(PhysicalPosition point) const = 0;
  virtual CursorPoint cursorPosition() const = 0;
  // The user's light/dark preference.
  virtual Theme systemTheme() const = 0;
  // The frame a decorated top-level window gets on a monitor of that scale, in physical pixels.
  virtual FrameExtents decoratedFrame(double scaleFactor) const = 0;
};

}  // namespace tesvine::platform
