#include "lib/automation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/application_context.h"
#include "lib/startup.h"
#include "platform/automation.h"
#include "support/headless_app.h"

namespace tesvine {
namespace {

class AutomatablePlatform : public platform::headless::HeadlessPlatform,
                            public platform::AutomationSupport {
 public:
  void allowAutomation(const platform::AutomationDetails& details) override {
    allowed.push_back(details);
  }
  void refuseAutomation() override {
    // The engine's variables must be gone before the window system starts.
    refusedBeforeTheLoop.push_back(!opened);
  }
  Status openEventLoop() override {
    opened = true;
    return HeadlessPlatform::openEventLoop();
  }

  std::vector<platform::AutomationDetails> allowed;
  std::vector<bool> refusedBeforeTheLoop;
  bool opened = false;
};

TEST(Automation, StartUpPermitsItOnlyInTheDevelopmentFlavourAndRefusesItOtherwise) {
  for (const bool development : {true, false}) {
    SCOPED_TRACE(development ? "development" : "release");
    testing::TemporaryFolder folder;
    AutomatablePlatform platform;
    platform.setLocalDataDirectory(folder.path());
    RunOptions options;
    options.contextFactory = [development] {
      ApplicationContext context = createApplicationContext();
      context.development = development;
      return context;
    };
    platform.eventLoop().step([&] { platform.eventLoop().exit(0); });
    EXPECT_EQ(runApplication(platform, options), 0);
    ASSERT_EQ(platform.allowed.size(), development ? 1u : 0u);
    EXPECT_EQ(platform.refusedBeforeTheLoop,
              development ? std::vector<bool>{} : std::vector<bool>{true});
    if (development) {
      EXPECT_EQ(platform.allowed[0].applicationName, "Tesvine");
      EXPECT_EQ(platform.allowed[0].version, "0.2.0");
    }
  }
}

TEST(Automation, TheBuiltInContextOfThisBuildIsNotTheDevelopmentFlavour) {
  // The tests are built without TESVINE_DEVELOPMENT, as the release is.
  EXPECT_FALSE(automationPermitted(createApplicationContext().development));
}

}  // namespace
}  // namespace tesvine
