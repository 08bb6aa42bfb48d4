/*
 * Checks the table that numbers resources and runs their release step when they are closed. A
 * scripted random source shows how numbers are picked, and probes write their name to a log on
 * release, so the log tells what was released and in which order. The fixture's tests go through
 * the application core, which keeps separate tables for a web view, its window and the application
 * and searches them in that order.
 */
#include "host/resource_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <stdexcept>

#include "support/headless_app.h"
#include "window/window_assembly.h"

namespace tesvine {
namespace {

// A random source that hands out scripted numbers, to see what the table does with them.
class ScriptedRandom final : public platform::OperatingSystem {
 public:
  explicit ScriptedRandom(std::deque<std::uint32_t> numbers) : numbers_(std::move(numbers)) {}
  std::vector<std::string> processArguments() const override { return {}; }
  std::optional<std::filesystem::path> executablePath() const override { return {}; }
  bool runOnNewThread(std::size_t, const char*, const std::function<void()>&) override {
    return false;
  }
  void nameThread(std::thread&, const char*) override {}
  void fillSecureRandom(std::span<std::uint8_t> out) override {
    // Running out of numbers throws, so a table that kept drawing would fail the test instead of
    // looping forever.
    if (numbers_.empty()) throw std::logic_error("drew more numbers than scripted");
    // One draw must ask for exactly the four bytes of one number, or the copy below would not
    // match the script.
    ASSERT_EQ(out.size(), sizeof(std::uint32_t));
    std::memcpy(out.data(), &numbers_.front(), out.size());
    numbers_.pop_front();
  }
  std::optional<std::filesystem::path> knownFolder(platform::KnownFolder) const override {
    return std::nullopt;
  }
  std::size_t left() const { return numbers_.size(); }

 private:
  std::deque<std::uint32_t> numbers_;
};

struct Probe : Resource {
  explicit Probe(std::vector<std::string>* log, std::string name)
      : log_(log), name_(std::move(name)) {}
  // Logging happens here and not in a destructor, so a resource that is destroyed without its
  // release step leaves no trace in the log.
  void release() override { log_->push_back(name_); }
  std::vector<std::string>* log_;
  std::string name_;
};

TEST(ResourceTable, NumbersComeFromTheRandomSourceAndAreDrawnAgainWhileTaken) {
  // The first insert takes 7. The second draws 7 twice, finds it taken and settles on 9. The third
  // gets the largest 32-bit value, which is a valid number like the others.
  ScriptedRandom random({7, 7, 7, 9, 0xFFFFFFFFu});
  ResourceTable table;
  std::vector<std::string> log;
  EXPECT_EQ(table.insert(std::make_shared<Probe>(&log, "a"), random), 7u);
  EXPECT_EQ(table.insert(std::make_shared<Probe>(&log, "b"), random), 9u);
  EXPECT_EQ(table.insert(std::make_shared<Probe>(&log, "c"), random), 0xFFFFFFFFu);
  EXPECT_EQ(random.left(), 0u);
  EXPECT_EQ(table.size(), 3u);
  EXPECT_TRUE(log.empty());  // nothing was released on the way
}

TEST(ResourceTable, ClearingRunsEveryReleaseStepOnce) {
  Guarded<ResourceTable> table;
  std::vector<std::string> log;
  table.lock()->add(1, std::make_shared<Probe>(&log, "one"));
  table.lock()->add(2, std::make_shared<Probe>(&log, "two"));
  clearResourceTable(table);
  // Sorted because the test does not depend on the order in which one table releases its entries.
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(table.lock()->empty());
}

class ReleaseOrder : public ::testing::Test {
 protected:
  ReleaseOrder() {
    // A constructor cannot use the ASSERT macros, which return from the function, so a failure
    // here is recorded and construction goes on.
    EXPECT_TRUE(window::createWindowWithWebView(*app.core, WindowSettings{}));
    webview = app.core->webviewResources("main");
    window = app.core->windowResources("main");
  }

  testing::CoreOnHeadless app;
  SharedResourceTable webview;
  SharedResourceTable window;
  std::vector<std::string> log;
};

TEST_F(ReleaseOrder, TheWebViewTableFirstThenTheWindowThenTheApplication) {
  ASSERT_TRUE(webview && window);
  EXPECT_NE(webview, window);
  webview->lock()->add(5, std::make_shared<Probe>(&log, "webview"));
  window->lock()->add(5, std::make_shared<Probe>(&log, "window"));
  app.core->resources().lock()->add(5, std::make_shared<Probe>(&log, "app"));

  // The number 5 exists in all three tables, and each call closes only the first match: web view,
  // then window, then application. The fourth call finds nothing and reports false.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(app.core->releaseResource("main", "main", 5));
  EXPECT_EQ(log, (std::vector<std::string>{"webview", "window", "app"}));
  EXPECT_FALSE(app.core->releaseResource("main", "main", 5));
  // A caller whose web view and window are unknown still reaches the application's table.
  app.core->resources().lock()->add(6, std::make_shared<Probe>(&log, "app only"));
  EXPECT_TRUE(app.core->releaseResource("gone", "gone", 6));
  EXPECT_EQ(log.back(), "app only");
}

TEST_F(ReleaseOrder, AWebViewThatGoesReleasesWhatItsTableHeld) {
  webview->lock()->add(1, std::make_shared<Probe>(&log, "held by the page"));
  // The fixture still holds a pointer to this table, so the release must come from clearing it
  // explicitly; dropping the core's own reference would not destroy it.
  app.core->webviewClosedByPage("main");
  EXPECT_EQ(log, std::vector<std::string>{"held by the page"});
  EXPECT_EQ(app.core->webviewResources("main"), nullptr);
}

TEST_F(ReleaseOrder, AWindowThatGoesReleasesItsOwnAndItsWebViewsTables) {
  webview->lock()->add(1, std::make_shared<Probe>(&log, "webview"));
  window->lock()->add(2, std::make_shared<Probe>(&log, "window"));
  // One call has to clear two tables here, as the web view goes together with its window.
  app.core->windowDestroyed("main");
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"webview", "window"}));
}

}  // namespace
}  // namespace tesvine
