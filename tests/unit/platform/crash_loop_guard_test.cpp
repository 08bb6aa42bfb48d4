#include "platform/crash_loop_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tesvine::platform {
namespace {

using std::chrono::milliseconds;

TEST(CrashLoopGuard, TheThirdFailureWithinAMinuteIsNotBroughtBack) {
  struct Row {
    const char* what;
    std::vector<int> failuresAtMs;
    std::vector<bool> broughtBack;
  };
  const std::vector<Row> rows = {
      {"three in a row", {0, 1, 2}, {true, true, false}},
      {"just inside the minute", {0, 30'000, 59'999}, {true, true, false}},
      {"the first ages out", {0, 30'000, 60'000}, {true, true, true}},
      {"spread out", {0, 45'000, 90'000, 135'000}, {true, true, true, true}},
      // A reload the user asks for after the stop keeps the count.
      {"failures after the stop, within the minute, stop again",
       {0, 1, 2, 3, 40'000},
       {true, true, false, false, false}},
      {"a minute after the stop, the page is brought back again",
       {0, 1, 2, 62'000, 63'000},
       {true, true, false, true, true}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CrashLoopGuard guard;
    const auto start = CrashLoopGuard::Clock::time_point{} + std::chrono::hours(1);
    std::vector<bool> seen;
    for (int at : row.failuresAtMs) seen.push_back(guard.failed(start + milliseconds(at)));
    EXPECT_EQ(seen, row.broughtBack);
  }
}

}  // namespace
}  // namespace tesvine::platform
