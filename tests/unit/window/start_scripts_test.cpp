/*
 * Checks the list of scripts a web view runs when a document starts: the bridge's scripts, then
 * those of the command groups in registration order, then the global interface scripts if enabled,
 * then the web view's own. The fixture registers groups on a headless core and renders the
 * expected bridge and group scripts separately, so that whole lists can be compared. Groups have
 * to be registered before assembleStartScripts is called, as it returns the finished list at once.
 */
#include "window/start_scripts.h"

#include <gtest/gtest.h>

#include "bridge/command_groups.h"
#include "bridge/page_scripts.h"
#include "commands/builtin_groups.h"
#include "commands/event/event_group.h"
#include "commands/path/path_group.h"
#include "commands/window/window_group.h"
#include "support/headless_app.h"

namespace tesvine::window {
namespace {

std::vector<std::string> sources(const std::vector<platform::StartScript>& scripts) {
  std::vector<std::string> result;
  for (const auto& script : scripts) result.push_back(script.source);
  return result;
}

class StartScripts : public ::testing::Test {
 protected:
  // The expected list relies on this order: built-in groups first, extras after. A failed ASSERT
  // leaves this helper but not the calling test, where the list comparison would then show the
  // gap.
  void registerGroups(testing::CoreOnHeadless& app) {
    for (auto& group : commands::makeBuiltInGroups()) {
      ASSERT_TRUE(bridge::registerCommandGroup(*app.core, std::move(group)));
    }
    ASSERT_TRUE(bridge::registerCommandGroup(
        *app.core, std::make_shared<testing::NamedGroup>("first-extra", "firstExtra();")));
    // A group without a script, placed between two that have one, shows that it adds no empty
    // entry and leaves their order alone.
    ASSERT_TRUE(
        bridge::registerCommandGroup(*app.core, std::make_shared<testing::NamedGroup>("silent")));
    ASSERT_TRUE(bridge::registerCommandGroup(
        *app.core, std::make_shared<testing::NamedGroup>("second-extra", "secondExtra();")));
  }

  // What the bridge renders for these labels, in the order documents must receive it.
  std::vector<std::string> bridgeAndGroupScripts(AppCore& core, const std::string& osName) {
    // The invoke key is read from the core under test, so the text rendered here can match what is
    // assembled from that same core.
    bridge::BridgeScriptOptions options{osName, "http", core.invokeKey(), false, "main", "main"};
    const bridge::ScriptEnvironment environment{osName, "http"};
    std::vector<std::string> expected = {
        bridge::renderBootstrapScript(),
        bridge::renderMessageSenderScript(options),
        bridge::renderMetadataScript(options),
        bridge::renderBundleScript(options),
        commands::PathGroup().initScript(environment),
        commands::EventGroup().initScript(environment),
        commands::WindowGroup().initScript(environment),
        "firstExtra();",
        "secondExtra();",
    };
    // Scripts without text are left out of the assembled list, so they must go from the expected
    // one too.
    std::erase_if(expected, [](const std::string& s) { return s.empty(); });
    return expected;
  }
};

TEST_F(StartScripts, ComeInTheirOrderWithEmptyOnesLeftOut) {
  testing::CoreOnHeadless app;
  registerGroups(app);
  // The empty first script has to vanish while "own();" stays and comes last.
  auto scripts = assembleStartScripts(*app.core, {"main", "main", false, {"", "own();"}});

  auto expected = bridgeAndGroupScripts(*app.core, "linux");
  expected.push_back("own();");
  ASSERT_EQ(sources(scripts), expected);
  // The bridge only in the top document; the web view's own script in every frame.
  for (std::size_t i = 0; i + 1 < scripts.size(); ++i) EXPECT_TRUE(scripts[i].mainFrameOnly);
  EXPECT_FALSE(scripts.back().mainFrameOnly);
}

TEST_F(StartScripts, GlobalInterfaceScriptsComeBeforeTheWebViewsOwn) {
  ApplicationContext context = createApplicationContext();
  // The flag and the scripts are both set before the context is moved into the core, after which
  // this local copy is no longer used.
  context.configuration.app.globalBridgeApi = true;
  context.globalApiScripts = std::vector<std::string>{"globalOne();", "globalTwo();"};
  testing::CoreOnHeadless app(std::move(context));
  registerGroups(app);
  auto scripts = assembleStartScripts(*app.core, {"main", "main", false, {"own();"}});

  auto expected = bridgeAndGroupScripts(*app.core, "linux");
  expected.insert(expected.end(), {"globalOne();", "globalTwo();", "own();"});
  EXPECT_EQ(sources(scripts), expected);
}

TEST_F(StartScripts, TheSubdomainFormLimitsOnlyTheBridgeScriptsToTheTopDocument) {
  testing::CoreOnHeadless app;
  app.platform.setSchemeUrlStyle(platform::SchemeUrlStyle::LocalhostSubdomain);
  // The same name has to be passed to bridgeAndGroupScripts below, since it is handed to the
  // renderers on both sides of the comparison.
  app.platform.setOsName("windows");
  registerGroups(app);
  auto scripts = assembleStartScripts(*app.core, {"main", "main", false, {"own();"}});

  auto expected = bridgeAndGroupScripts(*app.core, "windows");
  expected.push_back("own();");
  ASSERT_EQ(sources(scripts), expected);
  // Writing i + 1 < size() leaves out the last script without the subtraction size() - 1, which
  // would wrap round on an empty list.
  for (std::size_t i = 0; i + 1 < scripts.size(); ++i) EXPECT_TRUE(scripts[i].mainFrameOnly);
  EXPECT_FALSE(scripts.back().mainFrameOnly);
}

TEST_F(StartScripts, TheGroupsSeeTheOsNameAndTheHttpsForm) {
  // Returns its environment as its script, so the values handed to a group can be read back from
  // the assembled list. The true passed below selects https, which gives "linux|https".
  class EnvironmentEcho : public testing::NamedGroup {
   public:
    EnvironmentEcho() : NamedGroup("echo") {}
    std::string initScript(const bridge::ScriptEnvironment& environment) const override {
      return environment.osName + "|" + environment.protocolScheme;
    }
  };
  testing::CoreOnHeadless app;
  ASSERT_TRUE(bridge::registerCommandGroup(*app.core, std::make_shared<EnvironmentEcho>()));
  auto scripts = sources(assembleStartScripts(*app.core, {"main", "main", true, {}}));
  EXPECT_NE(std::find(scripts.begin(), scripts.end(), "linux|https"), scripts.end());
}

}  // namespace
}  // namespace tesvine::window
