/*
 * Answers monitor and frame queries from values held in memory, starting with one monitor that
 * setMonitors can replace.
 */
#include "platform/headless/headless_screens.h"

#include <cmath>
#include <cstdint>

namespace tesvine::platform::headless {
namespace {

bool contains(const MonitorInfo& monitor, PhysicalPosition point) {
  // Widened to 64 bits so that adding a size to a position near the 32-bit limit cannot overflow.
  const std::int64_t left = monitor.position.x;
  const std::int64_t top = monitor.position.y;
  // The right and bottom edges are excluded: a monitor 1920 wide at x 0 holds 1919 but not 1920,
  // so adjoining monitors never both claim a point.
  return point.x >= left && point.y >= top && point.x < left + std::int64_t{monitor.size.width} &&
         point.y < top + std::int64_t{monitor.size.height};
}

std::int32_t scaled(std::int32_t length, double scaleFactor) {
  // Halves round away from zero: 31 at scale 1.5 is 46.5 and gives 47.
  return static_cast<std::int32_t>(std::lround(length * scaleFactor));
}

}  // namespace

HeadlessScreens::HeadlessScreens() {
  MonitorInfo monitor;
  monitor.name = "HEADLESS-1";
  monitor.size = {1920, 1080};
  monitor.workSize = {1920, 1080};
  monitors_.push_back(monitor);
}

std::optional<MonitorInfo> HeadlessScreens::primaryMonitor() const {
  // Also covers an empty monitor list, where index 0 is already out of range.
  if (primary_ >= monitors_.size()) return std::nullopt;
  return monitors_[primary_];
}

std::optional<MonitorInfo> HeadlessScreens::monitorAt(PhysicalPosition point) const {
  // Where monitors overlap, the first in the list wins.
  for (const auto& monitor : monitors_) {
    if (contains(monitor, point)) return monitor;
  }
  return std::nullopt;
}

FrameExtents HeadlessScreens::decoratedFrame(double scaleFactor) const {
  return {scaled(frame_.left, scaleFactor), scaled(frame_.right, scaleFactor),
          scaled(frame_.top, scaleFactor), scaled(frame_.bottom, scaleFactor)};
}

void HeadlessScreens::setMonitors(std::vector<MonitorInfo> monitors, std::size_t primary) {
  monitors_ = std::move(monitors);
  primary_ = primary;
}

}  // namespace tesvine::platform::headless
