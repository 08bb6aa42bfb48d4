#pragma once
// Turns a window record's logical sizes and position into the physical description of the
// native window, using the scale factor of the monitor concerned.

#include <cstdint>

#include "context/window_settings.h"
#include "platform/native_window.h"
#include "platform/screens.h"

namespace tesvine::window {

// Logical length times scale, rounded; negative and not-a-number give 0, huge values clamp.
std::uint32_t toPhysicalLength(double logical, double scaleFactor);
std::int32_t toPhysicalCoordinate(double logical, double scaleFactor);

// Everything but the icon. With `center` and no x/y: centred in the primary monitor's work
// area (the whole monitor when the work area is empty), the frame's left, right and top
// included. With x and y: the monitor containing that point supplies the scale.
platform::WindowDescription describeWindow(const WindowSettings& settings,
                                           const platform::Screens& screens);

}  // namespace tesvine::window
