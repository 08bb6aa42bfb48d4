// The window and web-view groups on the in-process backend: target resolution, answer
// shapes, the queries' trip through the event loop, and the commands pages are refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/access_policy.h"
#include "unit/commands/group_calls.h"

namespace tesvine::commands {
namespace {

using group_calls::Answer;
using group_calls::BridgeApp;
using group_calls::Call;
using group_calls::callInTurn;

// Builds a 1600-pixel-high monitor at y 0 whose top 40 pixels are outside the work area: 40 + 1560
// = 1600. Position and work area differ on purpose, so an answer that mixes them up fails.
platform::MonitorInfo monitor(std::string name, std::int32_t x, std::uint32_t width, double scale) {
  platform::MonitorInfo info;
  info.name = std::move(name);
  info.position = {x, 0};
  info.size = {width, 1600};
  info.workPosition = {x, 40};
  info.workSize = {width, 1560};
  info.scaleFactor = scale;
  return info;
}

// Both monitors at 1.5: the main window opens on the primary one.
void twoMonitorsAtOneAndAHalf(BridgeApp& app) {
  // The monitors sit side by side without a gap: DP-1 covers x from 0 up to 2560 and HDMI-2 from
  // 2560 up to 5120. The final 0 is the index of the primary one.
  app.platform.screens().setMonitors(
      {monitor("DP-1", 0, 2560, 1.5), monitor("HDMI-2", 2560, 2560, 1.5)}, 0);
}

// The first four calls are different ways of naming the same window. The rest show the failures:
// an unknown label, a label of the wrong type, and an unknown label in the web-view group.
TEST(WindowGroup, LabelAbsentNullOrEmptyMeansTheCallingWindow) {
  BridgeApp app;
  app.run([&] {
    callInTurn(app,
               {{"plugin:window|is_maximized"},
                {"plugin:window|is_maximized", {{"label", nullptr}}},
                {"plugin:window|is_maximized", {{"label", ""}}},
                {"plugin:window|is_maximized", {{"label", "main"}}},
                {"plugin:window|is_maximized", {{"label", "other"}}},
                {"plugin:window|is_maximized", {{"label", 3}}},
                {"plugin:webview|webview_size", {{"label", "other"}}}},
               [](const std::vector<Answer>& answers) {
                 // Indexes 0 to 3 are the absent, null, empty and explicit `main` labels, in that
                 // order.
                 for (std::size_t i = 0; i < 4; ++i) {
                   SCOPED_TRACE(i);
                   EXPECT_TRUE(answers[i].ok);
                   EXPECT_EQ(answers[i].value, false);
                 }
                 EXPECT_EQ(answers[4].value, "window not found");
                 // A number is not treated as absent or turned into text. The message names the
                 // argument, the command without its plugin prefix, and the offending value.
                 EXPECT_EQ(answers[5].value,
                           "invalid args `label` for command `is_maximized`: invalid type: "
                           "integer `3`, expected a string");
                 // Same label as in the fifth call, but the web-view group looks for a web view
                 // and words the failure accordingly.
                 EXPECT_EQ(answers[6].value, "webview not found");
               });
  });
}

// With scale 1.5 the configured size becomes 1280 x 1.5 = 1920 by 800 x 1.5 = 1200, so a handler
// that answers in logical pixels is caught. At scale 1 both would look the same.
TEST(WindowGroup, QueriesReportPhysicalPixelsAtScaleOneAndAHalf) {
  BridgeApp app;
  // Set before `run`, so that the main window already opens at this scale.
  twoMonitorsAtOneAndAHalf(app);
  app.run([&] {
    callInTurn(app,
               {{"plugin:window|inner_size"},
                {"plugin:window|scale_factor"},
                {"plugin:window|current_monitor"},
                {"plugin:window|available_monitors"},
                {"plugin:webview|webview_size"},
                {"plugin:webview|webview_position"}},
               [](const std::vector<Answer>& answers) {
                 for (const Answer& answer : answers) EXPECT_TRUE(answer.ok) << answer.value;
                 // The configured 1280 x 800 logical pixels.
                 EXPECT_EQ(answers[0].text, R"({"width":1920,"height":1200})");
                 EXPECT_EQ(answers[1].value, 1.5);
                 // Text comparison again, to hold the nesting and the key order of the monitor
                 // record. The work area starts at y 40 while the monitor itself starts at 0.
                 EXPECT_EQ(answers[2].text,
                           R"({"name":"DP-1","size":{"width":2560,"height":1600},)"
                           R"("position":{"x":0,"y":0},"workArea":{"position":{"x":0,"y":40},)"
                           R"("size":{"width":2560,"height":1560}},"scaleFactor":1.5})");
                 // The element at index 1 is read next, and indexing a constant JSON array past
                 // its end is undefined.
                 ASSERT_EQ(answers[3].value.size(), 2u);
                 EXPECT_EQ(answers[3].value[1]["name"], "HDMI-2");
                 // The web view fills the window's inner area, so its size equals the first answer
                 // and its position is the origin.
                 EXPECT_EQ(answers[4].text, R"({"width":1920,"height":1200})");
                 EXPECT_EQ(answers[5].text, R"({"x":0,"y":0})");
               });
  });
}

// The points are chosen around the layout: 3000.5 lies between 2560 and 5120 and so on HDMI-2, -1
// is left of both monitors, and 1e300 is finite but far beyond any 32-bit coordinate.
TEST(WindowGroup, MonitorFromPoint) {
  BridgeApp app;
  twoMonitorsAtOneAndAHalf(app);
  app.run([&] {
    callInTurn(app,
               {{"plugin:window|monitor_from_point", {{"x", 3000.5}, {"y", 10}}},
                {"plugin:window|monitor_from_point", {{"x", -1}, {"y", 10}}},
                {"plugin:window|monitor_from_point", {{"x", 1e300}, {"y", 10}}},
                {"plugin:window|monitor_from_point", {{"x", "1"}, {"y", 10}}}},
               [](const std::vector<Answer>& answers) {
                 EXPECT_EQ(answers[0].value["name"], "HDMI-2");
                 // A point on no monitor is a successful answer of null, not an error.
                 EXPECT_TRUE(answers[1].ok);
                 EXPECT_EQ(answers[1].value, nullptr);
                 EXPECT_EQ(answers[2].value, nullptr);
                 // Numeric text is not converted, whereas the integer 10 given for `y` in the
                 // other calls is accepted as a floating-point argument.
                 EXPECT_EQ(answers[3].value,
                           "invalid args `x` for command `monitor_from_point`: invalid type: "
                           "string \"1\", expected f64");
               });
  });
}

// The toggle runs twice with a query after each. A resizable window goes to maximized and back; a
// fixed one stays as it was, and the command still answers null, so a page can't tell from the
// answer that nothing happened.
TEST(WindowGroup, ToggleMaximizeActsOnlyOnResizableWindows) {
  for (bool resizable : {true, false}) {
    SCOPED_TRACE(resizable);
    BridgeApp app;
    app.run([&] {
      // Done inside `run`, where the configured window exists, and before the first call reads the
      // flag.
      app.platform.window("main")->description.resizable = resizable;
      callInTurn(app,
                 {{"plugin:window|internal_toggle_maximize"},
                  {"plugin:window|is_maximized"},
                  {"plugin:window|internal_toggle_maximize"},
                  {"plugin:window|is_maximized"}},
                 [resizable](const std::vector<Answer>& answers) {
                   EXPECT_EQ(answers[0].value, nullptr);
                   // The expected state equals the flag itself: true after one toggle if
                   // resizable, false otherwise.
                   EXPECT_EQ(answers[1].value, resizable);
                   EXPECT_EQ(answers[2].value, nullptr);
                   // False in both rounds, for different reasons: toggled back, or never toggled.
                   EXPECT_EQ(answers[3].value, false);
                 });
    });
  }
}

TEST(WindowGroup, ListsOfWindowsAndWebviews) {
  BridgeApp app;
  app.run([&] {
    callInTurn(app,
               {{"plugin:window|get_all_windows"},
                {"plugin:webview|get_all_webviews"},
                {"plugin:window|title"},
                {"plugin:window|theme"},
                {"plugin:window|cursor_position"}},
               [](const std::vector<Answer>& answers) {
                 EXPECT_EQ(answers[0].value.dump(), R"(["main"])");
                 EXPECT_EQ(answers[1].text, R"([{"window_label":"main","label":"main"}])");
                 EXPECT_EQ(answers[2].value, "Tesvine");
                 EXPECT_EQ(answers[3].value, "light");
                 // The cursor position is written with decimals, unlike the integer
                 // `{"x":0,"y":0}` of a web view. Only the text shows this, since JSON numbers 0
                 // and 0.0 compare equal.
                 EXPECT_EQ(answers[4].text, R"({"x":0.0,"y":0.0})");
               });
  });
}

// Two kinds of failure are kept apart. `internal_toggle_devtools` is in the default web-view
// bundle, so it passes the access check and then finds no handler; the other two are stopped by
// the access check and get the ACL wording.
TEST(WindowGroup, DevtoolsToggleIsUnknownAndChangesAreRefusedToPages) {
  BridgeApp app;
  app.run([&] {
    callInTurn(app,
               {{"plugin:webview|internal_toggle_devtools"},
                {"plugin:window|set_title", {{"value", "changed"}}},
                {"plugin:window|start_dragging"}},
               [&app](const std::vector<Answer>& answers) {
                 EXPECT_EQ(answers[0].value, "Command internal_toggle_devtools not found");
                 EXPECT_EQ(answers[1].value, "Command plugin:window|set_title not allowed by ACL");
                 EXPECT_EQ(answers[2].value,
                           "Command plugin:window|start_dragging not allowed by ACL");
                 // Confirms that the refusal came before any effect on the window.
                 EXPECT_EQ(app.platform.window("main")->description.title, "Tesvine");
               });
  });
}

// Grants that only tests have reach the commands the built-in set refuses.
void grantWindowChanges(ApplicationContext& context) {
  // Every command that the WindowChanges tests call and the default bundles leave out must be
  // listed here. `is_always_on_top` is absent because its default grant is enough.
  for (const char* command : {"set_title", "set_size", "maximize", "set_always_on_top",
                              "set_effects", "close", "set_resizable"}) {
    const std::string key = std::string("plugin:window|") + command;
    // A refusal wins over a grant for the same key, so it has to go before the grant can take
    // effect. Erasing a key that is not there does nothing.
    context.accessPolicy.refused.erase(key);
    bridge::testing::grantToMain(context.accessPolicy, key);
  }
  context.accessPolicy.refused.erase("plugin:webview|print");
  bridge::testing::grantToMain(context.accessPolicy, "plugin:webview|print");
}

// Calls 0 to 3 change the window, call 4 has a bad argument, calls 5 and 6 are granted but not
// offered by the platform, and call 7 reads back what call 3 set.
TEST(WindowChanges, ChangesReachTheWindowAndTheRestSayTheyAreNotOffered) {
  BridgeApp app;
  app.adjustContext = grantWindowChanges;
  app.run([&] {
    callInTurn(app,
               {{"plugin:window|set_title", {{"value", "changed"}}},
                {"plugin:window|set_size", {{"value", {{"width", 900}, {"height", 500}}}}},
                {"plugin:window|maximize"},
                {"plugin:window|set_always_on_top", {{"value", true}}},
                {"plugin:window|set_resizable", {{"value", "yes"}}},
                {"plugin:window|set_effects", {{"value", nullptr}}},
                {"plugin:webview|print"},
                {"plugin:window|is_always_on_top"}},
               [&app](const std::vector<Answer>& answers) {
                 for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(answers[i].ok) << answers[i].value;
                 const auto& window = app.platform.window("main")->description;
                 EXPECT_EQ(window.title, "changed");
                 // The requested 900 by 500 arrives unchanged as physical pixels, because this
                 // test sets up no scaled monitors.
                 EXPECT_EQ(window.innerSize, (platform::PhysicalSize{900, 500}));
                 EXPECT_TRUE(window.maximized);
                 // The strict boolean check applies to setters too: the string "yes" is an error,
                 // not true.
                 EXPECT_EQ(answers[4].value,
                           "invalid args `value` for command `set_resizable`: invalid type: "
                           "string \"yes\", expected a boolean");
                 // The grant matters here. Without it the answer would be the ACL refusal, and
                 // this wording would not be reached.
                 EXPECT_EQ(answers[5].value,
                           "this platform does not offer the command set_effects");
                 EXPECT_EQ(answers[6].value, "this platform does not offer the command print");
                 EXPECT_EQ(answers[7].value, true);
               });
  });
}

// Closing the sole window must also end the event loop, so `run` returning is part of what is
// tested.
TEST(WindowChanges, CloseGoesThroughTheCloseRequest) {
  BridgeApp app;
  app.adjustContext = grantWindowChanges;
  app.run([&] {
    callInTurn(app, {{"plugin:window|close"}}, [&app](const std::vector<Answer>& answers) {
      EXPECT_TRUE(answers[0].ok);
      // The window is already gone when the answers are examined, though its record can still be
      // looked up.
      EXPECT_FALSE(app.platform.window("main")->alive);
    });
  });
  // An orderly close of the last window gives exit code 0.
  EXPECT_EQ(app.exitCode, 0);
}

}  // namespace
}  // namespace tesvine::commands
