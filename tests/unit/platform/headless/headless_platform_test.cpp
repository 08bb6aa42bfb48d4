/*
 * Drives the headless platform through the calls the core would make and reads back what it
 * recorded. Monitors, frame and theme are set by the test, so each expected number follows from
 * values given here. One window then goes from creation through a refused close to destruction,
 * carrying a webview that ends with it. The platform keeps its records by label, which lets the
 * test inspect them after the handles are gone.
 */
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

namespace tesvine::platform::headless {
namespace {

// The monitors sit side by side at y 0 and differ in x, width and scale. The work area is 40
// pixels shorter than the monitor.
MonitorInfo monitorAt(std::int32_t x, std::uint32_t width, double scale) {
  MonitorInfo info;
  info.position = {x, 0};
  info.size = {width, 1000};
  info.workPosition = {x, 0};
  info.workSize = {width, 960};
  info.scaleFactor = scale;
  return info;
}

TEST(HeadlessScreens, FindsMonitorsByPointAndScalesTheFrame) {
  HeadlessScreens screens;
  screens.setMonitors({monitorAt(0, 1000, 1.0), monitorAt(1000, 2000, 1.5)}, 1);
  EXPECT_EQ(screens.primaryMonitor()->position.x, 1000);
  // Edges are half-open: x 999 is the first monitor's last column, x 1000 already belongs to the
  // second, and 3000 = 1000 + 2000 lies outside both.
  EXPECT_EQ(screens.monitorAt({999, 999})->position.x, 0);
  EXPECT_EQ(screens.monitorAt({1000, 0})->position.x, 1000);
  EXPECT_FALSE(screens.monitorAt({3000, 0}));
  EXPECT_FALSE(screens.monitorAt({10, 1000}));
  EXPECT_FALSE(screens.monitorAt({-1, 10}));

  // The extents are left, right, top, bottom. At scale 1.5 the left 4 becomes 6 and the top 30
  // becomes 45.
  screens.setFrameAtScaleOne({4, 4, 30, 4});
  const FrameExtents frame = screens.decoratedFrame(1.5);
  EXPECT_EQ(frame.left, 6);
  EXPECT_EQ(frame.top, 45);
  screens.setMonitors({}, 0);
  EXPECT_FALSE(screens.primaryMonitor());
}

TEST(HeadlessPlatform, WindowsReportSizesWithTheirFrameAndRecordWhatTheCoreAsked) {
  HeadlessPlatform platform;
  platform.screens().setFrameAtScaleOne({2, 3, 20, 4});
  platform.screens().setSystemTheme(Theme::Dark);
  WindowDescription description;
  description.label = "w";
  description.innerSize = {300, 200};
  description.outerPosition = PhysicalPosition{10, 20};
  int destroyed = 0;
  WindowEvents events;
  events.closeRequested = [] { return false; };
  events.destroyed = [&] { ++destroyed; };
  auto window = platform.createWindow(description, events);
  ASSERT_TRUE(window);
  // The frame pushes the content in by its left and top: 10 + 2 and 20 + 20. The outer size adds
  // both sides: 300 + 2 + 3 and 200 + 20 + 4.
  EXPECT_EQ((*window)->innerPosition(), (PhysicalPosition{12, 40}));
  EXPECT_EQ((*window)->outerSize(), (PhysicalSize{305, 224}));
  EXPECT_EQ((*window)->theme(), Theme::Dark);
  EXPECT_TRUE((*window)->isVisible());

  WebViewDescription webviewDescription;
  webviewDescription.label = "v";
  webviewDescription.url = "https://a.example/";
  auto webview = platform.createWebView(**window, webviewDescription, {});
  ASSERT_TRUE(webview);
  (*webview)->evaluate("x()", "https://a.example/other");
  (*webview)->evaluate("y()", "https://b.example/");
  // A script is given along with the page it is meant for. Another path on the webview's own host
  // still counts as evaluated, while a different host lands in the separate list.
  EXPECT_EQ(platform.webview("v")->evaluated, std::vector<std::string>{"x()"});
  EXPECT_EQ(platform.webview("v")->evaluatedElsewhere, std::vector<std::string>{"y()"});
  EXPECT_EQ((*webview)->size(), (PhysicalSize{300, 200}));

  EXPECT_FALSE(platform.requestClose("w"));  // the handler refuses
  EXPECT_EQ(destroyed, 0);
  (*window)->destroy();
  (*window)->destroy();
  // A second destroy must not report the end of the window again.
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(platform.webview("v")->alive);

  platform.failWebViewCreation("no engine");
  auto refused = platform.createWebView(**window, webviewDescription, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "no engine");
  // Dropping the handle is recorded separately from destroy.
  window->reset();
  EXPECT_TRUE(platform.window("w")->released);
}

}  // namespace
}  // namespace tesvine::platform::headless
