/*
 * Builds a Windows icon from RGBA pixels in one pass that fills two bitmaps, a 32-bit colour one
 * and a 1-bit mask. The size checks come first because the pixel loop relies on them for its
 * bounds. Both bitmaps are temporary; only the icon leaves, in a shared pointer.
 */
#include "platform/windows/native_icon.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace tesvine::platform::windows {
namespace {

Error systemError(const char* what) {
  return Error{std::string(what) + " failed with system error " + std::to_string(GetLastError())};
}

struct BitmapDeleter {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using OwnedBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

}  // namespace

Result<SharedIcon> iconFromRgba(const RgbaImage& image) {
  const std::size_t pixels = std::size_t{image.width} * image.height;
  // Dividing the buffer size by 4 avoids multiplying the pixel count, which could overflow; the
  // remainder test catches a partial last pixel.
  if (image.width == 0 || image.height == 0 || image.pixels.size() % 4 != 0 ||
      image.pixels.size() / 4 != pixels) {
    return Error{"invalid icon: the pixels do not match its width and height"};
  }
  // Keeps the casts to int and the negated height below in range.
  if (image.width > INT_MAX / 2 || image.height > INT_MAX / 2) {
    return Error{"invalid icon: too large for a native icon"};
  }
  const int width = static_cast<int>(image.width);
  const int height = static_cast<int>(image.height);

  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = width;
  header.bV5Height = -height;  // top row first, as the pixels come
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  // In little-endian memory these masks mean blue, green, red, alpha, the byte order the loop
  // writes.
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  OwnedBitmap colour(CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0));
  if (screen) ReleaseDC(nullptr, screen);
  if (!colour || !bits) return systemError("CreateDIBSection");

  // Blue and red change places; the mask is 1 where a pixel is fully transparent.
  auto* out = static_cast<std::uint8_t*>(bits);
  // Monochrome rows are whole words.
  const std::size_t maskStride = (std::size_t{image.width} + 15) / 16 * 2;
  // For a width of 17 the stride is (17 + 15) / 16 * 2 = 4 bytes.
  std::vector<std::uint8_t> mask(maskStride * image.height, 0);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* in = image.pixels.data() + 4 * i;
    out[4 * i] = in[2];
    out[4 * i + 1] = in[1];
    out[4 * i + 2] = in[0];
    out[4 * i + 3] = in[3];
    if (in[3] == 0) {
      const std::size_t x = i % image.width;
      const std::size_t y = i / image.width;
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the row's second byte.
      mask[y * maskStride + x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    }
  }
  OwnedBitmap maskBitmap(CreateBitmap(width, height, 1, 1, mask.data()));
  if (!maskBitmap) return systemError("CreateBitmap");

  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour.get();
  info.hbmMask = maskBitmap.get();
  // CreateIconIndirect copies both bitmaps, so their owners may free them on return.
  HICON icon = CreateIconIndirect(&info);
  if (!icon) return systemError("CreateIconIndirect");
  return SharedIcon(icon, DestroyIcon);
}

}  // namespace tesvine::platform::windows
