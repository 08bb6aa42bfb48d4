// What a web view loads again after its web process ended: the document committed last.
// When it stops loading it again is the crash-loop guard's (tests/unit/platform).

#include "platform/gtk/web_view/crash_recovery.h"

#include <gtest/gtest.h>

#include <string>

namespace tesvine::platform::gtk::testing {
namespace {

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
