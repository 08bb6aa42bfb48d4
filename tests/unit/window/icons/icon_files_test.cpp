// The icon files in icons/ are generated once and committed; these tests read them as the
// packager and the operating system would.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "icon_bytes.h"

namespace tesvine::icontest {
namespace {

// An ICO file starts with a 6-byte header, followed by one 16-byte directory entry per image.
constexpr std::size_t kIcoHeaderSize = 6;
constexpr std::size_t kIcoEntrySize = 16;

// The fields are wider than in the file, where the first four are single bytes, the next two
// 16-bit and the last two 32-bit.
struct IcoEntry {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t colours;
  std::uint32_t reserved;
  std::uint32_t planes;
  std::uint32_t bitsPerPixel;
  std::uint32_t size;
  std::uint32_t offset;
};

// Entries are counted from 0, so entry 2 starts at byte 6 + 2 * 16 = 38.
IcoEntry icoEntry(std::span<const std::uint8_t> ico, std::size_t index) {
  const std::size_t at = kIcoHeaderSize + index * kIcoEntrySize;
  const auto raw = slice(ico, at, kIcoEntrySize);
  return {raw[0],
          raw[1],
          raw[2],
          raw[3],
          le16(ico, at + 4),
          le16(ico, at + 6),
          le32(ico, at + 8),
          le32(ico, at + 12)};
}

std::span<const std::uint8_t> icoImage(std::span<const std::uint8_t> ico, std::size_t index) {
  const IcoEntry entry = icoEntry(ico, index);
  return slice(ico, entry.offset, entry.size);
}

struct IcoImageCase {
  std::uint32_t side;
  std::uint32_t byteSize;
};

// Each size is a 40-byte header, four bytes per pixel and one mask bit per pixel: for side 32, 40
// + 4096 + 128 = 4264.
constexpr std::array<IcoImageCase, 3> kIcoImages{{{32, 4264}, {64, 16936}, {128, 67624}}};

TEST(IcoFile, DirectoryListsThreeImagesPackedBackToBack) {
  const Bytes ico = readProjectFile("icons/icon.ico");
  EXPECT_EQ(le16(ico, 0), 0u) << "reserved";
  EXPECT_EQ(le16(ico, 2), 1u) << "type: icon";
  // This stops the test, because the loop below reads three entries.
  ASSERT_EQ(le16(ico, 4), 3u) << "image count";

  // The first image follows the directory directly, at 6 + 3 * 16 = 54; the second is then due at
  // 54 + 4264 = 4318.
  std::size_t nextOffset = kIcoHeaderSize + kIcoImages.size() * kIcoEntrySize;
  for (std::size_t i = 0; i < kIcoImages.size(); ++i) {
    SCOPED_TRACE("image " + std::to_string(i + 1));
    const IcoEntry entry = icoEntry(ico, i);
    EXPECT_EQ(entry.width, kIcoImages[i].side);
    EXPECT_EQ(entry.height, kIcoImages[i].side);
    EXPECT_EQ(entry.colours, 0u);
    EXPECT_EQ(entry.reserved, 0u);
    EXPECT_EQ(entry.planes, 1u);
    EXPECT_EQ(entry.bitsPerPixel, 32u);
    EXPECT_EQ(entry.size, kIcoImages[i].byteSize);
    EXPECT_EQ(entry.offset, nextOffset);
    nextOffset = std::size_t{entry.offset} + entry.size;
  }
  EXPECT_EQ(nextOffset, ico.size()) << "the last image ends the file";
}

TEST(IcoFile, EveryImageIsA32BitBitmapWithColourAndMask) {
  const Bytes ico = readProjectFile("icons/icon.ico");
  for (std::size_t i = 0; i < kIcoImages.size(); ++i) {
    const std::uint32_t side = kIcoImages[i].side;
    SCOPED_TRACE("image of " + std::to_string(side) + " pixels");
    const auto image = icoImage(ico, i);
    // The mask needs no row padding here, since every side is a multiple of 32.
    EXPECT_EQ(image.size(), 40 + 4 * side * side + side * side / 8);
    EXPECT_EQ(le32(image, 0), 40u) << "header size";
    EXPECT_EQ(le32(image, 4), side) << "width";
    // Icon bitmaps give twice the picture's height, so the 32-pixel image says 64.
    EXPECT_EQ(le32(image, 8), 2 * side) << "height covers colour and mask";
    EXPECT_EQ(le16(image, 12), 1u) << "planes";
    EXPECT_EQ(le16(image, 14), 32u) << "bits per pixel";
    // The first of these fields is the compression, where 0 means plain uncompressed pixels.
    for (std::size_t field = 16; field < 40; field += 4) {
      EXPECT_EQ(le32(image, field), 0u) << "header field at byte " << field;
    }
  }
}

TEST(IcoFile, MaskBitIsSetExactlyWhereAlphaIsZero) {
  const Bytes ico = readProjectFile("icons/icon.ico");
  for (std::size_t i = 0; i < kIcoImages.size(); ++i) {
    const std::size_t side = kIcoImages[i].side;
    SCOPED_TRACE("image of " + std::to_string(side) + " pixels");
    const auto image = icoImage(ico, i);
    const std::size_t maskStart = 40 + 4 * side * side;
    // Mask rows are padded to whole 4-byte units: side 32 gives 4 bytes, side 128 gives 16.
    const std::size_t maskStride = (side + 31) / 32 * 4;
    std::size_t transparent = 0;
    std::size_t mismatches = 0;
    for (std::size_t row = 0; row < side; ++row) {
      for (std::size_t x = 0; x < side; ++x) {
        // Pixels are stored as blue, green, red, alpha, so alpha is the byte at offset 3.
        const bool clear = slice(image, 40 + 4 * (row * side + x) + 3, 1)[0] == 0;
        // The leftmost pixel is the highest bit of its byte: column 10 is in byte 1, shifted down
        // by 5.
        const bool masked =
            (slice(image, maskStart + row * maskStride + x / 8, 1)[0] >> (7 - x % 8)) & 1;
        transparent += clear;
        if (clear != masked) {
          ++mismatches;
          ADD_FAILURE() << "stored row " << row << ", column " << x << ": alpha "
                        << (clear ? "0" : "not 0") << ", mask bit " << masked;
          // The sixth mismatch ends the whole test, so a wrong mask does not print thousands of
          // failures.
          if (mismatches > 5) return;
        }
      }
    }
    // With no transparent pixel at all the comparison above would prove little.
    EXPECT_GT(transparent, 0u);
    // An image that is transparent throughout would agree with its mask too, so it is ruled out
    // here.
    EXPECT_LT(transparent, side * side);
  }
}

TEST(DefaultWindowIcon, IsThe32PixelIcoImageTopDownInRgbaOrder) {
  const Bytes ico = readProjectFile("icons/icon.ico");
  const Bytes rgba = readProjectFile("icons/default-window-icon.rgba");
  ASSERT_EQ(rgba.size(), 4096u);
  const auto image = icoImage(ico, 0);
  ASSERT_EQ(image.size(), 4264u);

  Bytes converted;
  // The bitmap stores its bottom row first, so the rows are taken from 31 down to 0. Decrementing
  // inside the condition lets the unsigned counter stop after row 0.
  for (std::size_t stored = 32; stored-- > 0;) {
    const auto row = slice(image, 40 + stored * 32 * 4, std::size_t{32} * 4);
    for (std::size_t x = 0; x < 32; ++x) {
      // Red and blue change places; green and alpha stay.
      converted.insert(converted.end(),
                       {row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]});
    }
  }
  EXPECT_TRUE(converted == rgba) << "the default window icon differs from ICO image 1";
}

TEST(DefaultWindowIcon, OuterTwoPixelsAreTransparentAndThePictureIsNot) {
  const Bytes rgba = readProjectFile("icons/default-window-icon.rgba");
  ASSERT_EQ(rgba.size(), 4096u);
  std::size_t opaqueInside = 0;
  for (std::size_t y = 0; y < 32; ++y) {
    for (std::size_t x = 0; x < 32; ++x) {
      const std::uint8_t alpha = rgba[(y * 32 + x) * 4 + 3];
      // Rows and columns 0, 1, 30 and 31 form the frame, which leaves 28 by 28 pixels inside.
      const bool frame = x < 2 || y < 2 || x >= 30 || y >= 30;
      if (frame) {
        EXPECT_EQ(alpha, 0) << "pixel (" << x << ", " << y << ") in the transparent frame";
      } else if (alpha == 255) {
        ++opaqueInside;
      }
    }
  }
  // More than 392 of the 784 inner pixels must be fully opaque; partly transparent edge pixels do
  // not count.
  EXPECT_GT(opaqueInside, 28u * 28u / 2) << "the picture fills most of the area inside the frame";
}

// The CRC-32 that PNG chunks carry (reflected polynomial 0xEDB88320).
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t byte : bytes) {
    crc ^= byte;
    // The subtraction yields all ones when the low bit is set and zero otherwise, so the
    // polynomial is applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The zeros remain if no chunk is read, and the callers' size checks then fail.
struct PngInfo {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Walks the chunks, checking the signature, every CRC, IHDR first and IEND last; returns
// the IHDR dimensions of a non-interlaced 8-bit RGBA image.
PngInfo checkPng(std::span<const std::uint8_t> png) {
  static constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P',  'N',  'G',
                                                          '\r', '\n', 0x1A, '\n'};
  const auto signature = slice(png, 0, 8);
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), kSignature.begin()))
      << "PNG signature";

  PngInfo info;
  // The chunks begin right after the 8-byte signature.
  std::size_t at = 8;
  std::string last;
  bool sawData = false;
  while (at < png.size()) {
    const std::uint32_t length = be32(png, at);
    const std::string type = text(png, at + 4, 4);
    const auto data = slice(png, at + 8, length);
    // The CRC covers the type and the data but not the length field, hence 4 + length bytes
    // starting at the type.
    EXPECT_EQ(be32(png, at + 8 + length), crc32(slice(png, at + 4, 4 + std::size_t{length})))
        << "CRC of chunk " << type;
    if (at == 8) {
      EXPECT_EQ(type, "IHDR") << "the first chunk";
      EXPECT_EQ(length, 13u);
      info.width = be32(data, 0);
      info.height = be32(data, 4);
      EXPECT_EQ(data[8], 8) << "bit depth";
      EXPECT_EQ(data[9], 6) << "colour type RGBA";
      EXPECT_EQ(data[10], 0) << "compression";
      EXPECT_EQ(data[11], 0) << "filter method";
      EXPECT_EQ(data[12], 0) << "interlace";
    }
    sawData = sawData || type == "IDAT";
    last = type;
    // Length, type and CRC take 4 bytes each around the data, so an empty IEND chunk still
    // advances by 12.
    at += 12 + std::size_t{length};
  }
  EXPECT_EQ(at, png.size()) << "the chunks end exactly at the end of the file";
  EXPECT_EQ(last, "IEND");
  EXPECT_TRUE(sawData) << "image data";
  return info;
}

TEST(PngFiles, AreRgbaImagesOfTheirNamedSizes) {
  // The "@2x" file holds twice the pixels its name gives per side.
  const std::map<std::string, std::uint32_t> files{
      {"icons/32x32.png", 32}, {"icons/128x128.png", 128}, {"icons/128x128@2x.png", 256}};
  for (const auto& [name, side] : files) {
    SCOPED_TRACE(name);
    const Bytes png = readProjectFile(name);
    const PngInfo info = checkPng(png);
    EXPECT_EQ(info.width, side);
    EXPECT_EQ(info.height, side);
  }
}

TEST(IcnsFile, ContainerLengthsAddUpAndEntriesHoldPngsOfTheirSize) {
  const Bytes icns = readProjectFile("icons/icon.icns");
  ASSERT_EQ(text(icns, 0, 4), "icns");
  ASSERT_EQ(be32(icns, 4), icns.size()) << "the header's length is the file's";

  // Entry types that carry PNG data, with the pixel size each one stands for.
  const std::map<std::string, std::uint32_t> pngTypes{{"ic07", 128},  {"ic08", 256}, {"ic09", 512},
                                                      {"ic10", 1024}, {"ic11", 32},  {"ic12", 64},
                                                      {"ic13", 256},  {"ic14", 512}};
  std::size_t at = 8;
  std::size_t pngEntries = 0;
  while (at < icns.size()) {
    const std::string type = text(icns, at, 4);
    const std::uint32_t length = be32(icns, at + 4);
    SCOPED_TRACE("entry " + type);
    // An entry's length includes its own 8-byte header. A smaller value would wrap the subtraction
    // below, and 0 would keep the loop in place for ever.
    ASSERT_GE(length, 8u);
    const auto data = slice(icns, at + 8, length - 8);
    // Entries of other types are not opened, but their lengths still count towards the total.
    if (const auto known = pngTypes.find(type); known != pngTypes.end()) {
      const PngInfo info = checkPng(data);
      EXPECT_EQ(info.width, known->second);
      EXPECT_EQ(info.height, known->second);
      ++pngEntries;
    }
    at += length;
  }
  EXPECT_EQ(at, icns.size()) << "the entries end exactly at the end of the file";
  // Without this, a file holding only unlisted entry types would pass with no picture checked.
  EXPECT_GE(pngEntries, 2u);
}

// The committed files must be what the generator draws now, byte for byte: a forgotten
// regeneration or a generator that depends on anything but its own code fails here.
TEST(IconGenerator, ReproducesTheCommittedFiles) {
  // mkdtemp replaces the six X characters in place, so the string must be writable, and afterwards
  // it holds the real folder name.
  std::string folder = (std::filesystem::temp_directory_path() / "tesvine-icons-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string command =
      "python3 '" + std::string(TESVINE_SOURCE_DIR) + "/tools/make-icons' --out '" + folder + "'";
  const int status = std::system(command.c_str());
  // Status 0 means that the shell ran and the generator reported success; only then are its files
  // worth comparing.
  ASSERT_EQ(status, 0) << command;

  for (const char* name : {"32x32.png", "128x128.png", "128x128@2x.png", "icon.ico", "icon.icns",
                           "default-window-icon.rgba"}) {
    SCOPED_TRACE(name);
    // Comparing inside EXPECT_TRUE keeps a failure to one message instead of a dump of both files.
    EXPECT_TRUE(readFile(folder + "/" + name) == readProjectFile(std::string("icons/") + name))
        << "icons/" << name << " differs from what tools/make-icons writes";
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tesvine::icontest
