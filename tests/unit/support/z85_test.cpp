/*
 * Checks Z85 text encoding, in which four bytes become five characters, against literal values and
 * by round trip. Both directions return a result that may be empty, which is how malformed input
 * is reported. Valid pairs are run both ways, and the rejection test covers lengths, foreign
 * characters and groups that are too large.
 */
#include "support/z85.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tesvine {
namespace {

TEST(Z85, EncodesAndDecodesTheReferenceVector) {
  const std::vector<std::uint8_t> bytes = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85Encode(bytes), "HelloWorld");
  EXPECT_EQ(z85Decode("HelloWorld"), bytes);
}

TEST(Z85, CoversTheAlphabetEnds) {
  // Digits run from 0 to 84, so 84 is the last single digit, `#`, and 85 carries into the next
  // place as `00010`.
  const std::vector<std::pair<std::vector<std::uint8_t>, std::string>> cases = {
      {{}, ""},
      {{0, 0, 0, 0}, "00000"},
      {{0, 0, 0, 1}, "00001"},
      {{0, 0, 0, 84}, "0000#"},
      {{0, 0, 0, 85}, "00010"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "%nSc0"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(z85Encode(bytes), text);
    EXPECT_EQ(z85Decode(text), bytes) << text;
  }
}

TEST(Z85, RoundTripsEveryByteValue) {
  std::vector<std::uint8_t> bytes(256);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(255 - i);
  auto text = z85Encode(bytes);
  ASSERT_TRUE(text);
  // 256 bytes are 64 groups of four, and each group takes five characters.
  EXPECT_EQ(text->size(), 320u);
  EXPECT_EQ(z85Decode(*text), bytes);
}

TEST(Z85, RejectsMalformedInput) {
  const std::vector<std::uint8_t> three = {1, 2, 3};
  EXPECT_FALSE(z85Encode(three));
  // Wrong length, characters outside the alphabet, and groups above 32 bits.
  for (const char* text : {"HelloWorl", "Hell", "Hell\"", "Hell~", "Hell ", "%nSc1", "#####"}) {
    // `%nSc1` is one more than the largest 32-bit value, and `#####` stands for 85 to the fifth
    // power less one, 4437053124, which is also above it.
    EXPECT_FALSE(z85Decode(text)) << text;
  }
  // The explicit length puts the NUL inside a group of five, so it is rejected as a character; as
  // a plain literal the text would end after `Hel`.
  EXPECT_FALSE(z85Decode(std::string_view("Hel\0o", 5)));
}

}  // namespace
}  // namespace tesvine
