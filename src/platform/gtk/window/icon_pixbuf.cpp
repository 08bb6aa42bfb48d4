/*
 * Checks an RGBA image and copies it into a GdkPixbuf, returning an error for a buffer or size
 * that does not fit.
 */
#include "platform/gtk/window/icon_pixbuf.h"

#include <climits>
#include <cstdint>

namespace tesvine::platform::gtk {

Result<GObjectRef<GdkPixbuf>> pixbufFromRgba(const RgbaImage& image) {
  // Widened first, as 65536 x 65536 would wrap to 0 in 32 bits.
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  if (image.width == 0 || image.height == 0 || image.pixels.size() % 4 != 0 ||
      image.pixels.size() / 4 != pixels) {
    return Error{"invalid icon: the buffer does not hold width x height RGBA pixels"};
  }
  // The row stride, width times 4, is passed as an int.
  if (image.width > INT_MAX / 4 || image.height > INT_MAX) {
    return Error{"invalid icon: the image is too large"};
  }
  GOwned<GBytes> bytes(g_bytes_new(image.pixels.data(), image.pixels.size()));
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
      static_cast<int>(image.height), static_cast<int>(image.width * 4));
  if (!pixbuf) return Error{"invalid icon: the image could not be converted"};
  return GObjectRef<GdkPixbuf>::adopt(pixbuf);
}

}  // namespace tesvine::platform::gtk
