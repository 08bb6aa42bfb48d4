// The memory limit every web context gives its web processes: past half the machine's memory
// (at most 16 GiB) the engine ends the process, while the engine's own thresholds for dropping
// caches stay where it puts them by itself.

#include "platform/gtk/web_view/web_process_memory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tesvine::platform::gtk::testing {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

TEST(WebProcessMemory, EndsAProcessAtHalfTheMachinesMemory) {
  const WebProcessMemoryLimit limit = webProcessMemoryLimit(16 * kGiB);
  EXPECT_EQ(limit.killBytes, 8 * kGiB);
  EXPECT_EQ(limit.engineLimitBytes, 3 * kGiB);
  EXPECT_DOUBLE_EQ(limit.killThreshold(), 8.0 / 3.0);
}

TEST(WebProcessMemory, NoPageIsGivenMoreThanSixteenGibibytes) {
  EXPECT_EQ(webProcessMemoryLimit(64 * kGiB).killBytes, 16 * kGiB);
  EXPECT_EQ(webProcessMemoryLimit(1024 * kGiB).killBytes, 16 * kGiB);
}

TEST(WebProcessMemory, TheEnginesOwnLimitIsTheMachinesMemoryUpToThreeGibibytes) {
  EXPECT_EQ(webProcessMemoryLimit(2 * kGiB).engineLimitBytes, 2 * kGiB);
  EXPECT_EQ(webProcessMemoryLimit(2 * kGiB + 3 * kMiB + 5).engineLimitBytes, 2 * kGiB + 3 * kMiB);
  EXPECT_EQ(webProcessMemoryLimit(4 * kGiB).engineLimitBytes, 3 * kGiB);
}

// The engine refuses a kill threshold at or below its strict one (0.5), and a kill past the
// machine's memory would never come before the system's own out-of-memory killer.
TEST(WebProcessMemory, OnEveryMachineTheKillIsAboveTheStrictThresholdAndWithinTheMemory) {
  for (std::uint64_t physical = 256 * kMiB; physical <= 256 * kGiB; physical += 128 * kMiB) {
    const WebProcessMemoryLimit limit = webProcessMemoryLimit(physical);
    ASSERT_GT(limit.killThreshold(), 0.5) << physical;
    ASSERT_LE(limit.killBytes, physical) << physical;
    ASSERT_GE(limit.killBytes, physical / 2 < 16 * kGiB ? physical / 2 : 16 * kGiB) << physical;
  }
}

TEST(WebProcessMemory, AMachineWhoseMemoryCannotBeReadCountsAsEightGibibytes) {
  EXPECT_EQ(webProcessMemoryLimit(0).killBytes, 4 * kGiB);
}

TEST(WebProcessMemory, ThePhysicalMemoryIsWhatTheKernelReports) {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  std::uint64_t totalKiB = 0;
  while (std::getline(meminfo, line)) {
    std::istringstream fields(line);
    std::string name;
    fields >> name;
    if (name == "MemTotal:") fields >> totalKiB;
  }
  ASSERT_GT(totalKiB, 0u);
  EXPECT_EQ(physicalMemoryBytes() / kMiB, totalKiB * 1024 / kMiB);
}

TEST(WebProcessMemory, TheLimitedContextKeepsItsDataManager) {
  auto persistent = GObjectRef<WebKitWebsiteDataManager>::adopt(
      webkit_website_data_manager_new("base-data-directory", "/nonexistent/tesvine-test", nullptr));
  auto context = makeLimitedWebContext(persistent.get());
  ASSERT_TRUE(context.get());
  EXPECT_EQ(webkit_web_context_get_website_data_manager(context.get()), persistent.get());
  EXPECT_FALSE(webkit_web_context_is_ephemeral(context.get()));

  // An incognito view's context writes nothing.
  auto ephemeral =
      GObjectRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
  auto incognito = makeLimitedWebContext(ephemeral.get());
  EXPECT_TRUE(webkit_web_context_is_ephemeral(incognito.get()));

  auto plain = makeLimitedWebContext(nullptr);
  ASSERT_TRUE(plain.get());
  EXPECT_FALSE(webkit_web_context_is_ephemeral(plain.get()));
}

}  // namespace
}  // namespace tesvine::platform::gtk::testing
