#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/geometry.h"
#include "platform/gtk/glib/glib_ownership.h"
#include "support/result.h"

namespace tesvine::platform::gtk {

// Copies straight-alpha RGBA pixels into a pixbuf (the same layout), after checking that
// the buffer holds exactly width x height pixels.
Result<GObjectRef<GdkPixbuf>> pixbufFromRgba(const RgbaImage& image);

}  // namespace tesvine::platform::gtk
