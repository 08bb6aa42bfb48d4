#pragma once

#include <windows.h>

#include <optional>

#include "platform/screens.h"

namespace tesvine::platform::windows {

// The monitor of a native handle, with its device name, work area and scale factor.
std::optional<MonitorInfo> describeMonitor(HMONITOR monitor);

class Win32Screens final : public Screens {
 public:
  std::vector<MonitorInfo> monitors() const override;
  std::optional<MonitorInfo> primaryMonitor() const override;
  std::optional<MonitorInfo> monitorAt(PhysicalPosition point) const override;
  CursorPoint cursorPosition() const override;
  Theme systemTheme() const override;
  FrameExtents decoratedFrame(double scaleFactor) const override;
};

}  // namespace tesvine::platform::windows
