#include "window/window_icon.h"

#include <gtest/gtest.h>

#include <string>

#include "icon_bytes.h"

namespace tesvine::window {
namespace {

using icontest::Bytes;

struct RefusedCase {
  const char* what;
  std::size_t byteCount;
  std::uint32_t width;
  std::uint32_t height;
  std::string error;
};

TEST(CheckRgbaIcon, RefusesBuffersThatAreNotWidthTimesHeightPixels) {
  const RefusedCase cases[] = {
      {"one byte short", 4095, 32, 32, "invalid icon: the byte count 4095 is not a multiple of 4"},
      {"one pixel short", 4092, 32, 32,
       "invalid icon: the pixel count 1023 does not match 32 x 32"},
      {"one pixel over", 4100, 32, 32, "invalid icon: the pixel count 1025 does not match 32 x 32"},
      {"other shape", 4096, 64, 32, "invalid icon: the pixel count 1024 does not match 64 x 32"},
      {"empty", 0, 1, 1, "invalid icon: the pixel count 0 does not match 1 x 1"},
      {"zero width", 4096, 0, 32,
       "invalid icon: the width and height must not be zero, got 0 x 32"},
      {"zero height", 4096, 32, 0,
       "invalid icon: the width and height must not be zero, got 32 x 0"},
      {"zero both, no bytes", 0, 0, 0,
       "invalid icon: the width and height must not be zero, got 0 x 0"},
      // 641 x 6700417 is 2^32 + 1 pixels: a 32-bit product would wrap round to one pixel.
      {"size that wraps 32 bits", 4, 641, 6700417,
       "invalid icon: the pixel count 1 does not match 641 x 6700417"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes bytes(c.byteCount, 0xFF);
    const Status checked = checkRgbaIcon(bytes, c.width, c.height);
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error(), c.error);

    // The conversion checks first and creates nothing from a refused buffer.
    const auto converted = rgbaToNativeIcon(bytes, c.width, c.height);
    ASSERT_FALSE(converted.ok());
    EXPECT_EQ(converted.error(), c.error);

    const platform::RgbaImage image{bytes, c.width, c.height};
    EXPECT_FALSE(checkRgbaIcon(image).ok());
    EXPECT_FALSE(rgbaToNativeIcon(image).ok());
  }
}

TEST(CheckRgbaIcon, AcceptsAnyShapeWhosePixelsMatch) {
  EXPECT_TRUE(checkRgbaIcon(Bytes(4096), 32, 32).ok());
  EXPECT_TRUE(checkRgbaIcon(Bytes(4096), 16, 64).ok());
  EXPECT_TRUE(checkRgbaIcon(Bytes(4), 1, 1).ok());
  EXPECT_TRUE(checkRgbaIcon(platform::RgbaImage{Bytes(12), 3, 1}).ok());
}

std::uint32_t le32At(const Bytes& bytes, std::size_t offset) {
  return icontest::le32(bytes, offset);
}

TEST(RgbaToNativeIcon, SwapsRedAndBlueStoresRowsBottomUpAndMasksOnlyClearPixels) {
  // Three by two; alpha 0 with colour, alpha 1 and alpha 128 show that only fully clear
  // pixels are masked and that colour is kept as it is (straight alpha).
  const Bytes rgba{
      1,  2,  3,  255, 4,  5,  6,  0, 7,  8,  9,  128,  // top row
      10, 11, 12, 0,   13, 14, 15, 1, 16, 17, 18, 0,    // bottom row
  };
  const auto icon = rgbaToNativeIcon(platform::RgbaImage{rgba, 3, 2});
  ASSERT_TRUE(icon.ok()) << icon.error();
  EXPECT_EQ(icon->width, 3u);
  EXPECT_EQ(icon->height, 2u);

  const Bytes expected{
      // Bitmap information header: size, width, doubled height, planes, bits, then zeros.
      40, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0,  //
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      // Colour, bottom row first, blue green red alpha.
      12, 11, 10, 0, 15, 14, 13, 1, 18, 17, 16, 0,  //
      3, 2, 1, 255, 6, 5, 4, 0, 9, 8, 7, 128,
      // Mask, bottom row first, most significant bit leftmost, rows padded to 4 bytes.
      0xA0, 0, 0, 0,  //
      0x40, 0, 0, 0};
  EXPECT_EQ(icon->bytes, expected);
  EXPECT_EQ(icon->colourOffset(), 40u);
  EXPECT_EQ(icon->maskOffset(), 64u);
  EXPECT_EQ(icon->maskStride(), 4u);
}

TEST(RgbaToNativeIcon, MaskRowsPadToFourBytesPastEveryThirtyTwoPixels) {
  // 33 clear pixels in one row spill one bit into a second 32-bit word.
  const auto icon = rgbaToNativeIcon(Bytes(std::size_t{33} * 4, 0), 33, 1);
  ASSERT_TRUE(icon.ok()) << icon.error();
  ASSERT_EQ(icon->maskStride(), 8u);
  ASSERT_EQ(icon->bytes.size(), 40u + 33 * 4 + 8);
  // The mask is the last 8 bytes: the two words of the one row.
  EXPECT_EQ(Bytes(icon->bytes.end() - 8, icon->bytes.end()),
            (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0}));
  EXPECT_EQ(le32At(icon->bytes, 4), 33u);
  EXPECT_EQ(le32At(icon->bytes, 8), 2u);
}

TEST(RgbaToNativeIcon, DefaultWindowIconBecomesTheShipped32PixelImage) {
  const Bytes rgba = icontest::readProjectFile("icons/default-window-icon.rgba");
  const Bytes ico = icontest::readProjectFile("icons/icon.ico");
  ASSERT_TRUE(checkRgbaIcon(rgba, 32, 32).ok());

  const auto icon = rgbaToNativeIcon(rgba, 32, 32);
  ASSERT_TRUE(icon.ok()) << icon.error();
  const auto image = icontest::slice(ico, icontest::le32(ico, 6 + 12), icontest::le32(ico, 6 + 8));
  EXPECT_TRUE(Bytes(image.begin(), image.end()) == icon->bytes)
      << "converting the default window icon does not give ICO image 1";
}

}  // namespace
}  // namespace tesvine::window
