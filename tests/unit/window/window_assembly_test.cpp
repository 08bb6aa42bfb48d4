/*
 * Creates windows through createWindowWithWebView on a headless platform, then compares what the
 * platform recorded with what the core registered. The fixture supplies the core, the platform and
 * a temporary data folder, and most tests begin from the configuration's first window with a field
 * or two changed. Later tests play the window system or the page (navigation, scheme requests,
 * closing, theme changes) through the platform, and look at the two registries again. Both
 * registries are reached through lock(), so a guard kept in a variable is held until its scope
 * ends.
 */
#include "window/window_assembly.h"

#include <gtest/gtest.h>

#include "bridge/command_groups.h"
#include "support/headless_app.h"

namespace tesvine::window {
namespace {

using platform::headless::HeadlessEventLoop;

// The constructor body runs after both members below are built, so it can already use the folder
// and the platform. Each test gets a fresh pair.
class WindowAssembly : public ::testing::Test {
 protected:
  // Creating a window also makes its profile folder below this directory, so it has to be set
  // before the first creation.
  WindowAssembly() { app.platform.setLocalDataDirectory(folder.path()); }

  // Returns a copy, so a test can change fields without touching the context. at(0) throws if the
  // configuration lists no window.
  WindowSettings builtInWindow() const {
    return app.core->context().configuration.app.windows.at(0);
  }
  // Both temporaries live to the end of the return expression, so the windows' guard is still held
  // while the web views are looked at. The second registry is skipped when the first is not empty.
  bool nothingRegistered() {
    return app.core->windows().lock()->empty() && app.core->webviews().lock()->empty();
  }
  // Copies the bytes as they are through the iterator pair, so a body needs no terminating zero
  // and may contain one.
  std::string bodyText(const platform::HttpResponse& response) {
    return {response.body.begin(), response.body.end()};
  }

  // Declared before the app so that it is destroyed after it: the profile folder lies inside.
  testing::TemporaryFolder folder;
  testing::CoreOnHeadless app;
};

// The title comes from the window's settings, the application name does not: changing the first
// must leave the second alone.
TEST_F(WindowAssembly, NamesTheProductToTheWindowWhateverItsTitle) {
  WindowSettings settings = builtInWindow();
  settings.title = "Quarterly report - draft";
  ASSERT_TRUE(createWindowWithWebView(*app.core, settings));

  auto window = app.platform.window("main");
  ASSERT_TRUE(window);
  EXPECT_EQ(window->description.title, "Quarterly report - draft");
  EXPECT_EQ(window->description.applicationName, "Tesvine");
}

TEST_F(WindowAssembly, MakesAndRegistersTheWindowAndItsWebView) {
  ASSERT_TRUE(createWindowWithWebView(*app.core, builtInWindow()));

  auto window = app.platform.window("main");
  ASSERT_TRUE(window);
  EXPECT_EQ(window->description.title, "Tesvine");
  // An icon is optional in the window's description, so its presence is asserted before it is
  // read.
  ASSERT_TRUE(window->icon);
  const auto& defaultIcon = app.core->context().defaultWindowIcon;
  EXPECT_EQ(window->icon->width, defaultIcon.width);
  // With both end iterators given, std::equal also compares the lengths, so a shortened icon fails
  // instead of matching as a prefix.
  EXPECT_TRUE(std::equal(window->icon->pixels.begin(), window->icon->pixels.end(),
                         defaultIcon.pixels.begin(), defaultIcon.pixels.end()));
  // Without a theme in the settings, the window is handed none, rather than the system's current
  // one.
  EXPECT_FALSE(window->description.theme);

  auto webview = app.platform.webview("main");
  ASSERT_TRUE(webview);
  EXPECT_EQ(webview->windowLabel, "main");
  EXPECT_EQ(webview->description.url, webContentBase(app.core->context())->href());
  EXPECT_EQ(webview->description.customSchemes, (std::vector<std::string>{"tesvine", "ipc"}));
  // The profile folder is the local data directory plus the application's identifier.
  EXPECT_EQ(webview->description.profileDirectory, folder.path() / "com.tesvine.app");
  EXPECT_FALSE(webview->description.settings.devtools);
  EXPECT_FALSE(webview->description.settings.zoomHotkeysEnabled);
  EXPECT_TRUE(webview->description.settings.javascriptEnabled);
  EXPECT_TRUE(webview->description.dragDropEnabled);

  {
    // The block releases the windows' guard before the web views' one is taken.
    auto windows = app.core->windows().lock();
    ASSERT_TRUE(windows->contains("main"));
    EXPECT_EQ(windows->at("main").webviewLabels, std::vector<std::string>{"main"});
  }
  auto webviews = app.core->webviews().lock();
  ASSERT_TRUE(webviews->contains("main"));
  EXPECT_EQ(webviews->at("main").windowLabel, "main");
  // The entry keeps the origin of the content base apart from the full address, which is checked
  // next.
  EXPECT_EQ(webviews->at("main").windowOrigin, webContentBase(app.core->context())->origin());
  EXPECT_EQ(webviews->at("main").url, webview->description.url);
}

// The developer tools (on Linux with the aids for the page's author: its console on stderr,
// reload keys, retrying the server) come with the development flavour alone, whatever the
// window record says.
TEST(WindowAssemblyFlavour, OnlyTheDevelopmentFlavourGetsTheDeveloperTools) {
  // The window record asks for the tools in both rounds, so a difference in the result can come
  // only from the flavour.
  for (const bool development : {false, true}) {
    ApplicationContext context = createApplicationContext();
    context.development = development;
    // Set before the context is moved into the app, since the window settings are read back from
    // there.
    context.configuration.app.windows.at(0).devtools = true;
    testing::TemporaryFolder folder;
    testing::CoreOnHeadless app(std::move(context));
    app.platform.setLocalDataDirectory(folder.path());
    ASSERT_TRUE(
        createWindowWithWebView(*app.core, app.core->context().configuration.app.windows.at(0)));
    const auto& description = app.platform.webview("main")->description;
    EXPECT_EQ(description.settings.devtools, development);
  }
}

// Uses a label of its own, which shows that the records and registries are keyed by the setting
// and not by a fixed name.
TEST_F(WindowAssembly, RecordSettingsReachTheEngineAndTheWindow) {
  WindowSettings settings = builtInWindow();
  settings.label = "other";
  settings.userAgent = "Agent/1";
  // The setting says disabled and the engine's says enabled, so the value must arrive inverted.
  settings.javascriptDisabled = true;
  settings.zoomHotkeysEnabled = true;
  settings.incognito = true;
  settings.backgroundColor = platform::Rgba{1, 2, 3, 128};
  settings.theme = platform::Theme::Dark;
  settings.dragDropEnabled = false;
  ASSERT_TRUE(createWindowWithWebView(*app.core, settings));
  const auto& engine = app.platform.webview("other")->description.settings;
  EXPECT_EQ(engine.userAgent, "Agent/1");
  EXPECT_FALSE(engine.javascriptEnabled);
  EXPECT_TRUE(engine.zoomHotkeysEnabled);
  EXPECT_TRUE(engine.incognito);
  // The colour channels pass unchanged but the alpha goes from 128 to 255: the engine gets an
  // opaque background.
  EXPECT_EQ(engine.backgroundColor, (platform::Rgba{1, 2, 3, 255}));
  EXPECT_FALSE(app.platform.webview("other")->description.dragDropEnabled);
  EXPECT_EQ(app.platform.window("other")->description.theme, platform::Theme::Dark);
  EXPECT_EQ(app.core->windows().lock()->at("other").theme, platform::Theme::Dark);
}

// The registry entry holds the theme in effect, so it is filled from the system at creation and
// rewritten by the window's event.
TEST_F(WindowAssembly, AWindowWithoutThemeTakesTheSystemsAndFollowsItsChanges) {
  app.platform.screens().setSystemTheme(platform::Theme::Dark);
  ASSERT_TRUE(createWindowWithWebView(*app.core, builtInWindow()));
  EXPECT_EQ(app.core->windows().lock()->at("main").theme, platform::Theme::Dark);
  // Calls the handler the core gave the window at creation, as a backend does when the theme
  // changes.
  app.platform.window("main")->events.themeChanged(platform::Theme::Light);
  EXPECT_EQ(app.core->windows().lock()->at("main").theme, platform::Theme::Light);
}

TEST_F(WindowAssembly, RefusesTakenAndInvalidLabelsWithoutMakingAnything) {
  ASSERT_TRUE(createWindowWithWebView(*app.core, builtInWindow()));
  Status again = createWindowWithWebView(*app.core, builtInWindow());
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "a window with label `main` already exists");

  // An entry with no window behind it gets past the check for window labels, so the refusal has to
  // come from the check for web view labels.
  app.core->webviews().lock()->emplace("loose", WebViewEntry{});
  WindowSettings loose = builtInWindow();
  loose.label = "loose";
  Status taken = createWindowWithWebView(*app.core, loose);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error(), "a webview with label `loose` already exists");

  WindowSettings invalid = builtInWindow();
  invalid.label = "no spaces";
  Status refused = createWindowWithWebView(*app.core, invalid);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.");
  // The one record is the first window's; none of the three refusals got as far as the platform.
  EXPECT_EQ(app.platform.windowRecords().size(), 1u);
}

// Goes through the creation step by step: the start URL, then the window, then the web view, each
// failing in turn.
TEST_F(WindowAssembly, FailuresLeaveNothingRegisteredUnderTheLabel) {
  WindowSettings dataUrl = builtInWindow();
  dataUrl.url = CustomSchemeUrl{*Url::parse("data:text/html,hello")};
  Status refused = createWindowWithWebView(*app.core, dataUrl);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "data URLs are not allowed as the start URL of a web view");
  // The URL is checked before a window is asked for, so there is nothing to undo.
  EXPECT_TRUE(app.platform.windowRecords().empty());

  app.platform.failWindowCreation("failed to create window");
  Status noWindow = createWindowWithWebView(*app.core, builtInWindow());
  ASSERT_FALSE(noWindow);
  EXPECT_EQ(noWindow.error(), "failed to create window");
  EXPECT_TRUE(nothingRegistered());
  // The failure stays set until it is cleared; without this the next attempt would stop at the
  // window again and not reach the web view.
  app.platform.failWindowCreation(std::nullopt);

  app.platform.failWebViewCreation("failed to create webview: engine missing");
  Status noWebView = createWindowWithWebView(*app.core, builtInWindow());
  ASSERT_FALSE(noWebView);
  EXPECT_EQ(noWebView.error(), "failed to create webview: engine missing");
  EXPECT_TRUE(nothingRegistered());
  // By now the window had been made, so it has to be taken down again. Its record remains with
  // alive false.
  ASSERT_TRUE(app.platform.window("main"));
  EXPECT_FALSE(app.platform.window("main")->alive);
  // The discarded window was never registered, so its end asks for no exit.
  EXPECT_EQ(app.platform.eventLoop().run({}), HeadlessEventLoop::kIdleCode);
}

TEST_F(WindowAssembly, AProfileFolderThatCannotBeMadeEndsTheCreation) {
  // A regular file stands where the data directory should be, so no folder can be made below it.
  // The temporary stream closes the file at the end of this statement.
  std::ofstream(folder.path() / "file") << "x";
  app.platform.setLocalDataDirectory(folder.path() / "file");
  Status failed = createWindowWithWebView(*app.core, builtInWindow());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), std::make_error_code(std::errc::not_a_directory).message());
  // The profile folder is made before the window, so its failure leaves no window record.
  EXPECT_TRUE(app.platform.windowRecords().empty());
  EXPECT_TRUE(nothingRegistered());
}

// Each request must be answered exactly once, whether it succeeds, fails or names a scheme nobody
// handles.
TEST_F(WindowAssembly, SchemeRequestsReachTheirHandlers) {
  ASSERT_TRUE(createWindowWithWebView(*app.core, builtInWindow()));
  const std::string origin = webContentBase(app.core->context())->origin();

  auto asset = app.platform.requestScheme(
      "main", "tesvine", {"GET", "tesvine://localhost/index.html?v=1", {}, std::nullopt});
  ASSERT_EQ(asset->answers, 1);
  EXPECT_EQ(asset->response->status, 500);
  // The query is dropped before the lookup: index.html?v=1 is looked up as index.html.
  EXPECT_EQ(bodyText(*asset->response), "asset not found: index.html");
  // An error answer carries the origin header too.
  EXPECT_EQ(*platform::findHeader(asset->response->headers, "Access-Control-Allow-Origin"), origin);

  // The path decodes to plugin:app|version. Only the single answer matters here, not its status.
  auto call = app.platform.requestScheme(
      "main", "ipc", {"OPTIONS", "ipc://localhost/plugin%3Aapp%7Cversion", {}, std::nullopt});
  EXPECT_EQ(call->answers, 1);

  auto unknown =
      app.platform.requestScheme("main", "other", {"GET", "other://localhost/", {}, std::nullopt});
  ASSERT_EQ(unknown->answers, 1);
  // An unregistered scheme gives 404, whereas a missing asset above gives 500.
  EXPECT_EQ(unknown->response->status, 404);
}

// Writes each question into a list owned by the test and refuses one address, compared as a whole
// string. Two judges sharing one list show the order between groups.
class NavigationJudge : public testing::NamedGroup {
 public:
  NavigationJudge(std::string name, std::string refused, std::vector<std::string>& asked)
      : NamedGroup(std::move(name)), refused_(std::move(refused)), asked_(asked) {}
  // A const method can still append, because the member is a reference and the list itself is not
  // const.
  bool allowNavigation(const std::string& url) const override {
    asked_.push_back(std::string(name()) + " " + url);
    return url != refused_;
  }
  void pageLoad(AppCore&, const std::string& label, platform::PageLoad stage,
                const std::string& url) override {
    asked_.push_back(std::string(name()) + " load " + label + " " +
                     (stage == platform::PageLoad::Started ? "started " : "finished ") + url);
  }

 private:
  std::string refused_;
  std::vector<std::string>& asked_;
};

// Groups are asked in the order of registration and the first refusal ends the round; page loads
// are reported to every group.
TEST_F(WindowAssembly, NavigationAsksEachGroupInOrderUntilOneRefuses) {
  std::vector<std::string> asked;
  ASSERT_TRUE(bridge::registerCommandGroup(
      *app.core, std::make_shared<NavigationJudge>("first", "https://refused.example/", asked)));
  ASSERT_TRUE(bridge::registerCommandGroup(
      *app.core, std::make_shared<NavigationJudge>("second", "https://blocked.example/", asked)));
  ASSERT_TRUE(createWindowWithWebView(*app.core, builtInWindow()));

  EXPECT_TRUE(app.platform.navigate("main", "https://fine.example/"));
  EXPECT_FALSE(app.platform.navigate("main", "https://refused.example/"));
  EXPECT_FALSE(app.platform.navigate("main", "https://blocked.example/"));
  app.platform.loadPage("main", platform::PageLoad::Finished, "https://fine.example/");
  // The refused address has no entry from the second group, while the blocked one has both, since
  // the first group let it pass.
  EXPECT_EQ(asked, (std::vector<std::string>{
                       "first https://fine.example/",
                       "second https://fine.example/",
                       "first https://refused.example/",
                       "first https://blocked.example/",
                       "second https://blocked.example/",
                       "first load main finished https://fine.example/",
                       "second load main finished https://fine.example/",
                   }));
  // Neither refused address took the place of the allowed one.
  EXPECT_EQ(app.platform.webview("main")->currentUrl, "https://fine.example/");
}

TEST_F(WindowAssembly, APageClosingItselfDropsOnlyItsWebView) {
  ASSERT_TRUE(createWindowWithWebView(*app.core, builtInWindow()));
  app.platform.closeByPage("main");
  EXPECT_TRUE(app.core->webviews().lock()->empty());
  auto windows = app.core->windows().lock();
  ASSERT_TRUE(windows->contains("main"));
  // The window's own list must lose the label as well, or it would name a web view that no longer
  // exists.
  EXPECT_TRUE(windows->at("main").webviewLabels.empty());
  EXPECT_TRUE(app.platform.window("main")->alive);
}

TEST_F(WindowAssembly, ClosingTheLastWindowEndsTheLoopWithZero) {
  WindowSettings second = builtInWindow();
  second.label = "second";
  ASSERT_TRUE(createWindowWithWebView(*app.core, builtInWindow()));
  ASSERT_TRUE(createWindowWithWebView(*app.core, second));

  EXPECT_TRUE(app.platform.requestClose("main"));
  EXPECT_FALSE(app.core->windows().lock()->contains("main"));
  EXPECT_FALSE(app.core->webviews().lock()->contains("main"));
  EXPECT_EQ(app.core->nativeWebView("main"), nullptr);
  // One window is still open, so the loop has no exit code yet.
  EXPECT_EQ(app.platform.eventLoop().result(), std::nullopt);

  // Handed to the loop, so the last close happens while run is going, and run then returns 0.
  app.platform.eventLoop().step([&] { EXPECT_TRUE(app.platform.requestClose("second")); });
  EXPECT_EQ(app.platform.eventLoop().run({}), 0);
  EXPECT_TRUE(app.core->windows().lock()->empty());
  // The released native objects went on a later turn of the loop.
  EXPECT_TRUE(app.platform.window("main")->released);
  EXPECT_TRUE(app.platform.webview("main")->released);
}

}  // namespace
}  // namespace tesvine::window
