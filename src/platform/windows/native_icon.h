#pragma once

#include <windows.h>

#include <memory>

#include "platform/geometry.h"
#include "support/result.h"

namespace tesvine::platform::windows {

// A native icon, destroyed when its last holder lets go.
using SharedIcon = std::shared_ptr<std::remove_pointer_t<HICON>>;

// A 32-bit icon with alpha from straight RGBA pixels; the mask covers the fully transparent
// pixels. Refuses a buffer that is not exactly width x height pixels.
Result<SharedIcon> iconFromRgba(const RgbaImage& image);

}  // namespace tesvine::platform::windows
