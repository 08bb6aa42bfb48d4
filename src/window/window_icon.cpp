/*
 * Validates raw RGBA pixels and rewrites them as one buffer: header, bottom-up colour rows, then a
 * bottom-up 1-bit mask. The check runs before any pixel is read, and the loops depend on it
 * because they index by width and height without further bounds tests. The overloads taking an
 * image only forward its fields.
 */
#include "window/window_icon.h"

#include <limits>
#include <string>

namespace tesvine::window {

namespace {

// 1073741823, so that twice the height is at most 2147483646 and still fits a signed 32-bit field.
constexpr std::uint32_t kLargestSide = std::numeric_limits<std::int32_t>::max() / 2;

std::string dimensions(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Lowest byte first; the cast keeps the low 8 bits of each shift. 40 in four bytes becomes 0x28,
// 0, 0, 0.
void putLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int byteCount) {
  for (int i = 0; i < byteCount; ++i) {
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

}  // namespace

Status checkRgbaIcon(std::span<const std::uint8_t> bytes, std::uint32_t width,
                     std::uint32_t height) {
  if (width == 0 || height == 0) {
    return Error{"invalid icon: the width and height must not be zero, got " +
                 dimensions(width, height)};
  }
  // Needed before the division below, which rounds down: 7 bytes would otherwise pass as one
  // pixel.
  if (bytes.size() % 4 != 0) {
    return Error{"invalid icon: the byte count " + std::to_string(bytes.size()) +
                 " is not a multiple of 4"};
  }
  // Both factors are 32-bit, so the product cannot overflow 64 bits.
  const std::uint64_t expected = std::uint64_t{width} * height;
  // Compares pixels, not bytes, because multiplying the expected count by 4 could overflow 64
  // bits.
  if (bytes.size() / 4 != expected) {
    return Error{"invalid icon: the pixel count " + std::to_string(bytes.size() / 4) +
                 " does not match " + dimensions(width, height)};
  }
  return okStatus();
}

Status checkRgbaIcon(const platform::RgbaImage& image) {
  return checkRgbaIcon(image.pixels, image.width, image.height);
}

Result<NativeIconImage> rgbaToNativeIcon(std::span<const std::uint8_t> bytes, std::uint32_t width,
                                         std::uint32_t height) {
  if (auto checked = checkRgbaIcon(bytes, width, height); !checked) {
    return Error{checked.error()};
  }
  // The header holds the width and twice the height as signed 32-bit numbers.
  if (width > kLargestSide || height > kLargestSide) {
    return Error{"invalid icon: " + dimensions(width, height) + " is too large for a native icon"};
  }

  NativeIconImage icon;
  icon.width = width;
  icon.height = height;
  const std::size_t pixelCount = std::size_t{width} * height;
  const std::size_t maskStride = icon.maskStride();
  std::vector<std::uint8_t>& out = icon.bytes;
  // A 2 x 2 icon takes 40 + 16 + 4 * 2 = 64 bytes.
  out.reserve(kNativeIconHeaderSize + 4 * pixelCount + maskStride * height);

  putLittleEndian(out, kNativeIconHeaderSize, 4);
  putLittleEndian(out, width, 4);
  putLittleEndian(out, 2 * height, 4);
  putLittleEndian(out, 1, 2);   // planes
  putLittleEndian(out, 32, 2);  // bits per pixel
  // Compression, image size, both resolutions, colours used and important colours are all
  // zero for an uncompressed 32-bit image.
  out.insert(out.end(), 24, 0);

  const std::size_t rowBytes = std::size_t{4} * width;
  // The test comes before the decrement, so the body sees height - 1 down to 0 and the unsigned
  // counter never indexes past the start.
  for (std::size_t row = height; row-- > 0;) {
    const std::uint8_t* source = bytes.data() + row * rowBytes;
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t* pixel = source + 4 * x;
      // Swaps red and blue: 10, 20, 30, 255 is stored as 30, 20, 10, 255.
      out.insert(out.end(), {pixel[2], pixel[1], pixel[0], pixel[3]});
    }
  }

  const std::size_t maskStart = out.size();
  // Zero-filled, so visible pixels and row padding need no write later.
  out.resize(maskStart + maskStride * height, 0);
  // `row` walks the source upwards from the bottom while `stored` counts mask rows from the first,
  // matching the order of the colour rows.
  for (std::size_t row = height, stored = 0; row-- > 0; ++stored) {
    const std::uint8_t* source = bytes.data() + row * rowBytes;
    std::uint8_t* maskRow = out.data() + maskStart + stored * maskStride;
    for (std::size_t x = 0; x < width; ++x) {
      if (source[4 * x + 3] == 0) {
        // The leftmost pixel takes the highest bit: x = 10 sets 0x20 in byte 1. Alpha 1 already
        // leaves the bit clear.
        maskRow[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
      }
    }
  }
  return icon;
}

Result<NativeIconImage> rgbaToNativeIcon(const platform::RgbaImage& image) {
  return rgbaToNativeIcon(image.pixels, image.width, image.height);
}

}  // namespace tesvine::window
