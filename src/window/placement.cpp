/*
 * Works out the physical geometry of a new window and copies the remaining settings across. The
 * order matters: the monitor supplies the scale, the scale gives the sizes and limits, and the
 * resulting inner size is what centring starts from. Conversions from floating point go through
 * clampRounded, so odd input ends at a bound or zero. The position stays unset when the settings
 * give neither a full x/y pair nor centring with a known monitor.
 */
#include "window/placement.h"

#include <cmath>
#include <limits>
#include <optional>

namespace tesvine::window {
namespace {

// Fills in the maximum of one side when only the other side is limited.
constexpr std::uint32_t kUnbounded = std::numeric_limits<std::uint32_t>::max();

template <typename Integer>
Integer clampRounded(double value) {
  // Not-a-number comes first because it fails both range tests below and would reach the cast.
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  // Converting an out-of-range double to an integer is undefined, so both ends are tested before
  // the cast; this also catches the infinities. For an unsigned type, -3.2 gives 0.
  if (rounded <= static_cast<double>(std::numeric_limits<Integer>::min())) {
    return std::numeric_limits<Integer>::min();
  }
  if (rounded >= static_cast<double>(std::numeric_limits<Integer>::max())) {
    return std::numeric_limits<Integer>::max();
  }
  return static_cast<Integer>(rounded);
}

std::optional<platform::PhysicalSize> scaledLimit(const std::optional<double>& width,
                                                  const std::optional<double>& height, double scale,
                                                  std::uint32_t missing) {
  // With one side given, the other takes `missing`: a maximum width of 800 at scale 1.5 becomes
  // 1200 by kUnbounded, and a lone minimum width leaves the height at 0.
  if (!width && !height) return std::nullopt;
  return platform::PhysicalSize{width ? toPhysicalLength(*width, scale) : missing,
                                height ? toPhysicalLength(*height, scale) : missing};
}

// Integer division of the free room, as the window system would centre it.
std::int32_t centred(std::int32_t start, std::uint32_t room, std::uint32_t size) {
  // Signed 64-bit arithmetic lets a window larger than the room get a negative offset instead of
  // wrapping around. Room 1920 and size 816 give 552; room 800 and size 1001 give -100, as
  // division truncates towards zero.
  const std::int64_t offset =
      (static_cast<std::int64_t>(room) - static_cast<std::int64_t>(size)) / 2;
  return clampRounded<std::int32_t>(static_cast<double>(start + offset));
}

}  // namespace

std::uint32_t toPhysicalLength(double logical, double scaleFactor) {
  return clampRounded<std::uint32_t>(logical * scaleFactor);
}

std::int32_t toPhysicalCoordinate(double logical, double scaleFactor) {
  return clampRounded<std::int32_t>(logical * scaleFactor);
}

platform::WindowDescription describeWindow(const WindowSettings& settings,
                                           const platform::Screens& screens) {
  platform::WindowDescription description;
  description.label = settings.label;
  description.title = settings.title;

  // A lone x or y does not count: the window is then treated as having no position and may still
  // be centred.
  const bool positioned = settings.x.has_value() && settings.y.has_value();
  std::optional<platform::MonitorInfo> monitor;
  if (positioned) {
    // The scale is not known until the monitor is found, so the lookup uses the coordinates
    // unscaled. The final position below does apply the scale: x = 2000 is looked up at 2000 and,
    // at scale 1.5, placed at 3000.
    monitor = screens.monitorAt(
        {toPhysicalCoordinate(*settings.x, 1.0), toPhysicalCoordinate(*settings.y, 1.0)});
  } else {
    monitor = screens.primaryMonitor();
  }
  double scale = monitor ? monitor->scaleFactor : 1.0;
  // Written as a negation so that not-a-number is caught along with zero and negative values;
  // isfinite catches infinity.
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
  description.scaleFactor = scale;

  description.innerSize = {toPhysicalLength(settings.width, scale),
                           toPhysicalLength(settings.height, scale)};
  description.minInnerSize = scaledLimit(settings.minWidth, settings.minHeight, scale, 0);
  description.maxInnerSize = scaledLimit(settings.maxWidth, settings.maxHeight, scale, kUnbounded);

  if (positioned) {
    description.outerPosition = platform::PhysicalPosition{
        toPhysicalCoordinate(*settings.x, scale), toPhysicalCoordinate(*settings.y, scale)};
  } else if (settings.center && monitor) {
    // An undecorated window has no frame to add, so its inner size already is the size to centre.
    platform::PhysicalSize outer = description.innerSize;
    if (settings.decorations) {
      // Only the frame above the client area counts in height, as the window system
      // reports it for a frame without a menu.
      const platform::FrameExtents frame = screens.decoratedFrame(scale);
      // Summing as double avoids unsigned wrap-around before the clamp.
      outer.width =
          clampRounded<std::uint32_t>(static_cast<double>(outer.width) + frame.left + frame.right);
      outer.height = clampRounded<std::uint32_t>(static_cast<double>(outer.height) + frame.top);
    }
    platform::PhysicalPosition areaPosition = monitor->workPosition;
    platform::PhysicalSize areaSize = monitor->workSize;
    // One zero side is enough to discard the work area; position and size are replaced together so
    // that they describe the same rectangle.
    if (areaSize.width == 0 || areaSize.height == 0) {
      areaPosition = monitor->position;
      areaSize = monitor->size;
    }
    description.outerPosition =
        platform::PhysicalPosition{centred(areaPosition.x, areaSize.width, outer.width),
                                   centred(areaPosition.y, areaSize.height, outer.height)};
  }

  description.resizable = settings.resizable;
  description.maximizable = settings.maximizable;
  description.minimizable = settings.minimizable;
  description.closable = settings.closable;
  description.decorations = settings.decorations;
  description.visible = settings.visible;
  description.focus = settings.focus;
  description.focusable = settings.focusable;
  description.skipTaskbar = settings.skipTaskbar;
  description.alwaysOnTop = settings.alwaysOnTop;
  description.alwaysOnBottom = settings.alwaysOnBottom;
  description.fullscreen = settings.fullscreen;
  description.maximized = settings.maximized;
  description.shadow = settings.shadow;
  description.transparent = settings.transparent;
  description.theme = settings.theme;
  description.backgroundColor = settings.backgroundColor;
  return description;
}

}  // namespace tesvine::window
