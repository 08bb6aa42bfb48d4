#include "support/secure_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "support/z85.h"

namespace tesvine {
namespace {

TEST(SecureRandom, FillsTheWholeBufferIncludingItsEnd) {
  // Large enough that the kernel may hand it out in several pieces.
  std::vector<std::uint8_t> buffer(64 * 1024 * 1024 + 3, 0);
  fillSecureRandom(buffer);
  // 4096 zero bytes in a row from a real source is beyond any chance.
  auto tail = std::span(buffer).last(4096);
  EXPECT_FALSE(std::all_of(tail.begin(), tail.end(), [](auto b) { return b == 0; }));
  auto head = std::span(buffer).first(4096);
  EXPECT_FALSE(std::all_of(head.begin(), head.end(), [](auto b) { return b == 0; }));
}

TEST(SecureRandom, InvokeKeysAreTwentyZ85CharactersOfSixteenBytes) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    auto key = makeInvokeKey();
    ASSERT_EQ(key.size(), 20u);
    auto bytes = z85Decode(key);
    ASSERT_TRUE(bytes) << "not Z85";
    EXPECT_EQ(bytes->size(), 16u);
    seen.insert(key);
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST(SecureRandom, U32TakesBothHighAndLowValues) {
  std::uint32_t lowest = UINT32_MAX, highest = 0, ored = 0;
  for (int i = 0; i < 256; ++i) {
    auto value = secureRandomU32();
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
    ored |= value;
  }
  EXPECT_LT(lowest, 1u << 31);
  EXPECT_GE(highest, 1u << 31);
  EXPECT_EQ(ored, UINT32_MAX);
}

}  // namespace
}  // namespace tesvine
