// When a web view loads its page again after the web process ended, and what it loads: the
// third end within a minute stops the reloading, ends age out of the minute, and the page is
// the document committed last.

#include "platform/gtk/crash_recovery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace tesvine::platform::gtk::testing {
namespace {

using std::chrono::milliseconds;

TEST(CrashRecovery, TheThirdEndWithinAMinuteStopsTheReloading) {
  struct Row {
    const char* what;
    std::vector<int> endsAtMs;
    std::vector<bool> reloads;
  };
  const std::vector<Row> rows = {
      {"three within the minute", {0, 10'000, 20'000}, {true, true, false}},
      {"the first ages out", {0, 30'000, 60'000}, {true, true, true}},
      {"just inside the minute", {0, 30'000, 59'999}, {true, true, false}},
      {"ends after the stop, within the minute, stop again",
       {0, 1, 2, 3, 40'000},
       {true, true, false, false, false}},
      {"a minute after the stop, the page is loaded again",
       {0, 1, 2, 62'000, 63'000},
       {true, true, false, true, true}},
      {"two a minute apart, and two more", {0, 1, 70'000, 70'001}, {true, true, true, true}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CrashRecovery recovery("https://app.example/");
    const auto start = CrashRecovery::Clock::now();
    std::vector<bool> reloads;
    for (int at : row.endsAtMs) reloads.push_back(recovery.endedAt(start + milliseconds(at)));
    EXPECT_EQ(reloads, row.reloads);
  }
}

TEST(CrashRecovery, ThePageIsTheDocumentCommittedLastElseTheStartUrl) {
  CrashRecovery recovery("https://app.example/start");
  EXPECT_EQ(recovery.pageToLoad(), "https://app.example/start");
  recovery.committed("https://app.example/a");
  recovery.committed("https://app.example/b?x=1");
  EXPECT_EQ(recovery.pageToLoad(), "https://app.example/b?x=1");
  recovery.committed("");  // the engine had no URI for it
  EXPECT_EQ(recovery.pageToLoad(), "https://app.example/b?x=1");
}

}  // namespace
}  // namespace tesvine::platform::gtk::testing
