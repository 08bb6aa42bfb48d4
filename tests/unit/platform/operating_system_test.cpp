#include "platform/operating_system.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "host/invoke_key.h"
#include "support/z85.h"

namespace tesvine::platform {
namespace {

TEST(OperatingSystem, SecureRandomFillsTheWholeBufferIncludingItsEnd) {
  // Large enough that the kernel may hand it out in several pieces.
  std::vector<std::uint8_t> buffer(64 * 1024 * 1024 + 3, 0);
  systemOperatingSystem().fillSecureRandom(buffer);
  // 4096 zero bytes in a row from a real source is beyond any chance.
  auto tail = std::span(buffer).last(4096);
  EXPECT_FALSE(std::all_of(tail.begin(), tail.end(), [](auto b) { return b == 0; }));
  auto head = std::span(buffer).first(4096);
  EXPECT_FALSE(std::all_of(head.begin(), head.end(), [](auto b) { return b == 0; }));
}

TEST(OperatingSystem, InvokeKeysAreTwentyZ85CharactersOfSixteenBytes) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    auto key = makeInvokeKey(systemOperatingSystem());
    ASSERT_EQ(key.size(), 20u);
    auto bytes = z85Decode(key);
    ASSERT_TRUE(bytes) << "not Z85";
    EXPECT_EQ(bytes->size(), 16u);
    seen.insert(key);
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST(OperatingSystem, RandomU32TakesBothHighAndLowValues) {
  std::uint32_t lowest = UINT32_MAX, highest = 0, ored = 0;
  for (int i = 0; i < 256; ++i) {
    auto value = systemOperatingSystem().secureRandomU32();
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
    ored |= value;
  }
  EXPECT_LT(lowest, 1u << 31);
  EXPECT_GE(highest, 1u << 31);
  EXPECT_EQ(ored, UINT32_MAX);
}

TEST(OperatingSystem, ProcessArgumentsAndExecutableAreThisTestProgram) {
  auto arguments = systemOperatingSystem().processArguments();
  ASSERT_FALSE(arguments.empty());
  EXPECT_NE(arguments[0].find("unit_platform"), std::string::npos);
  auto executable = systemOperatingSystem().executablePath();
  ASSERT_TRUE(executable);
  EXPECT_TRUE(executable->is_absolute());
  EXPECT_EQ(executable->filename(), "unit_platform");
}

// The context is built on such a thread: its stack must really be the size asked for.
TEST(OperatingSystem, NewThreadHasTheStackAndNameAskedForAndIsJoined) {
  std::string name;
  bool deepFrameFitted = false;
  constexpr std::size_t kStackSize = std::size_t{8} * 1024 * 1024;
  const bool ran = systemOperatingSystem().runOnNewThread(kStackSize, "tesvine-probe", [&] {
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    // 6 MiB on the stack would overflow a default-sized secondary thread under ASan.
    volatile char big[6 * 1024 * 1024];
    big[0] = 1;
    big[sizeof big - 1] = 2;
    deepFrameFitted = big[0] + big[sizeof big - 1] == 3;
  });
  ASSERT_TRUE(ran);
  EXPECT_EQ(name, "tesvine-probe");
  EXPECT_TRUE(deepFrameFitted);
}

TEST(OperatingSystem, NewThreadRefusesAnImpossibleStack) {
  bool ran = false;
  EXPECT_FALSE(
      systemOperatingSystem().runOnNewThread(SIZE_MAX / 2, "tesvine-probe", [&] { ran = true; }));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tesvine::platform
