#pragma once

#include <gdk/gdk.h>

#include "platform/geometry.h"

namespace tesvine::platform::gtk {

// Asks the window manager which frame it gives a normal decorated window, using a
// throwaway unmapped window on a connection of its own. Zero without a window manager
// that answers, or on a display that is not X11. Blocks for at most a short moment.
FrameExtents queryFrameExtents(GdkDisplay* display);

}  // namespace tesvine::platform::gtk
