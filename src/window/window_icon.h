#pragma once
// Checks raw RGBA icon pixels and turns them into the 32-bit image form that native icons
// are built from. Both are pure functions of their input, so any backend can share them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/geometry.h"
#include "support/result.h"

namespace tesvine::window {

// Size of the bitmap information header that starts a native icon image.
inline constexpr std::size_t kNativeIconHeaderSize = 40;

// A 32-bit icon image laid out as an icon resource stores it: the bitmap information
// header (height doubled for colour plus mask), the colour rows as blue, green, red, alpha
// from the bottom row up with straight alpha, then the 1-bit mask rows from the bottom row
// up, each padded to 4 bytes, with a 1 exactly where a pixel is fully transparent.
struct NativeIconImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bytes;

  std::size_t colourOffset() const { return kNativeIconHeaderSize; }
  std::size_t maskOffset() const { return kNativeIconHeaderSize + std::size_t{4} * width * height; }
  std::size_t maskStride() const { return (std::size_t{width} + 31) / 32 * 4; }
};

// Refuses a zero width or height, a byte count that is not whole pixels, and a pixel count
// other than width x height.
Status checkRgbaIcon(std::span<const std::uint8_t> bytes, std::uint32_t width,
                     std::uint32_t height);
Status checkRgbaIcon(const platform::RgbaImage& image);

// Checks the pixels first; the result's bytes can be handed to the system as they are.
Result<NativeIconImage> rgbaToNativeIcon(std::span<const std::uint8_t> bytes, std::uint32_t width,
                                         std::uint32_t height);
Result<NativeIconImage> rgbaToNativeIcon(const platform::RgbaImage& image);

}  // namespace tesvine::window
