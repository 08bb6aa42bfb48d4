#pragma once
// Monitors, theme and window frame that tests set up at will.

#include <cstddef>
#include <vector>

#include "platform/screens.h"

namespace tesvine::platform::headless {

class HeadlessScreens : public Screens {
 public:
  // One 1920 x 1080 monitor at scale 1 whose work area is the whole monitor; no frame;
  // light theme.
  HeadlessScreens();

  std::vector<MonitorInfo> monitors() const override { return monitors_; }
  std::optional<MonitorInfo> primaryMonitor() const override;
  std::optional<MonitorInfo> monitorAt(PhysicalPosition point) const override;
  CursorPoint cursorPosition() const override { return cursor_; }
  Theme systemTheme() const override { return theme_; }
  // The frame at scale 1, multiplied by the scale and rounded.
  FrameExtents decoratedFrame(double scaleFactor) const override;

  // `primary` indexes `monitors`; out of range means there is no primary monitor.
  void setMonitors(std::vector<MonitorInfo> monitors, std::size_t primary = 0);
  void setCursorPosition(CursorPoint point) { cursor_ = point; }
  void setSystemTheme(Theme theme) { theme_ = theme; }
  void setFrameAtScaleOne(FrameExtents frame) { frame_ = frame; }

 private:
  std::vector<MonitorInfo> monitors_;
  std::size_t primary_ = 0;
  CursorPoint cursor_;
  Theme theme_ = Theme::Light;
  FrameExtents frame_;
};

}  // namespace tesvine::platform::headless
