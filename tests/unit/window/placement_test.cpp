/*
 * Checks how window settings and a monitor layout become a window description in physical pixels.
 * Monitors, and frame extents where they matter, are loaded into headless screens before
 * describeWindow reads them. The scale of the monitor in question turns logical sizes into
 * physical ones and also feeds the outer position. The length and coordinate conversions are
 * tested directly at the end.
 */
#include "window/placement.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/headless/headless_screens.h"
#include "support/headless_app.h"

namespace tesvine::window {
namespace {

using platform::FrameExtents;
using platform::MonitorInfo;
using platform::PhysicalPosition;
using platform::PhysicalSize;

// The work area is passed apart from the monitor's own rectangle so that a test can shift it, as
// with a 28-pixel strip at the top, or leave it empty.
MonitorInfo monitor(PhysicalPosition position, PhysicalSize size, PhysicalPosition workPosition,
                    PhysicalSize workSize, double scale) {
  MonitorInfo info;
  info.position = position;
  info.size = size;
  info.workPosition = workPosition;
  info.workSize = workSize;
  info.scaleFactor = scale;
  return info;
}

WindowSettings builtInWindow() {
  return createApplicationContext().configuration.app.windows.at(0);
}

TEST(Placement, AtScaleOneAndAHalfTheBuiltInWindowIsCentredInTheWorkArea) {
  platform::headless::HeadlessScreens screens;
  screens.setMonitors({monitor({0, 0}, {2560, 1440}, {0, 0}, {2560, 1392}, 1.5)});
  screens.setFrameAtScaleOne({1, 1, 30, 1});  // 2, 2, 45, 2 at 1.5

  const auto description = describeWindow(builtInWindow(), screens);
  // The built-in window is 1280 x 800 with a minimum of 900 x 600, each multiplied by 1.5; it sets
  // no maximum.
  EXPECT_EQ(description.innerSize, (PhysicalSize{1920, 1200}));
  ASSERT_TRUE(description.minInnerSize);
  EXPECT_EQ(*description.minInnerSize, (PhysicalSize{1350, 900}));
  EXPECT_FALSE(description.maxInnerSize);
  EXPECT_EQ(description.scaleFactor, 1.5);
  // Outer 1924 x 1245: the frame below the client area does not count.
  ASSERT_TRUE(description.outerPosition);
  // The horizontal room 2560 - 1924 = 636 gives 318; the vertical room 1392 - 1245 = 147 gives 73,
  // as integer division drops the half.
  EXPECT_EQ(*description.outerPosition, (PhysicalPosition{(2560 - 1924) / 2, (1392 - 1245) / 2}));
  EXPECT_EQ(description.title, "Tesvine");
  EXPECT_TRUE(description.decorations);
}

TEST(Placement, AtScaleOneOnAnOffsetPrimaryMonitor) {
  platform::headless::HeadlessScreens screens;
  // The trailing 1 is an index that makes the second monitor the primary one, so its scale of 1
  // applies and not the first monitor's 2.
  screens.setMonitors({monitor({0, 0}, {1280, 1024}, {0, 0}, {1280, 1024}, 2.0),
                       monitor({1280, 0}, {1920, 1080}, {1280, 28}, {1920, 1052}, 1.0)},
                      1);
  screens.setFrameAtScaleOne({8, 8, 31, 8});

  const auto description = describeWindow(builtInWindow(), screens);
  EXPECT_EQ(description.innerSize, (PhysicalSize{1280, 800}));
  EXPECT_EQ(*description.minInnerSize, (PhysicalSize{900, 600}));
  // Outer 1296 x 831; odd room is divided with the remainder dropped.
  EXPECT_EQ(*description.outerPosition, (PhysicalPosition{1280 + 312, 28 + 110}));
}

TEST(Placement, AnEmptyWorkAreaFallsBackToTheMonitorAndNoDecorationsMeansNoFrame) {
  platform::headless::HeadlessScreens screens;
  screens.setMonitors({monitor({100, 50}, {1000, 800}, {0, 0}, {0, 0}, 1.0)});
  screens.setFrameAtScaleOne({10, 10, 40, 10});
  WindowSettings settings;
  settings.center = true;
  settings.width = 401;
  settings.height = 300;
  settings.decorations = false;
  const auto description = describeWindow(settings, screens);
  // The room is 1000 - 401 = 599, halved to 299, and 800 - 300 = 500, halved to 250, each added to
  // the monitor's corner. Had the frame counted, the offsets would be 289 and 230.
  EXPECT_EQ(*description.outerPosition, (PhysicalPosition{100 + 299, 50 + 250}));
  EXPECT_FALSE(description.decorations);
}

TEST(Placement, AGivenPositionTakesTheScaleOfTheMonitorHoldingIt) {
  platform::headless::HeadlessScreens screens;
  screens.setMonitors({monitor({0, 0}, {1920, 1080}, {0, 0}, {1920, 1080}, 1.0),
                       monitor({1920, 0}, {3840, 2160}, {1920, 0}, {3840, 2160}, 2.0)});
  WindowSettings settings;
  settings.center = true;  // a position wins over centring
  // At scale 1 the first monitor ends at 1920, short of 2000; at scale 2 the point becomes 4000,
  // inside the second monitor's 1920 to 5760.
  settings.x = 2000;
  settings.y = 10;
  settings.maxWidth = 1000;
  auto description = describeWindow(settings, screens);
  EXPECT_EQ(description.scaleFactor, 2.0);
  EXPECT_EQ(description.innerSize, (PhysicalSize{1600, 1200}));
  EXPECT_EQ(*description.outerPosition, (PhysicalPosition{4000, 20}));
  ASSERT_TRUE(description.maxInnerSize);
  // The given maximum width of 1000 doubles to 2000, while the height that was not given becomes
  // the largest 32-bit value, which acts as no limit.
  EXPECT_EQ(*description.maxInnerSize,
            (PhysicalSize{2000, std::numeric_limits<std::uint32_t>::max()}));

  settings.x = -5000;  // on no monitor: kept as given
  description = describeWindow(settings, screens);
  EXPECT_EQ(description.scaleFactor, 1.0);
  EXPECT_EQ(*description.outerPosition, (PhysicalPosition{-5000, 10}));
}

TEST(Placement, WithoutCentreOrPositionTheWindowSystemPlacesIt) {
  platform::headless::HeadlessScreens screens;
  WindowSettings settings;
  const auto description = describeWindow(settings, screens);
  EXPECT_FALSE(description.outerPosition);
  // No monitors were set, so the default 800 x 600 comes through unscaled.
  EXPECT_EQ(description.innerSize, (PhysicalSize{800, 600}));
  EXPECT_FALSE(description.minInnerSize);
}

// Converting a double to an integer type that cannot hold it is undefined in C++, so the value is
// clamped: negative lengths and NaN give 0, huge ones the type's maximum. Coordinates may be
// negative and stop at the signed minimum. Values in range are rounded, not cut: 333.3 x 1.5 =
// 499.95 gives 500.
TEST(Placement, HostileSizesClampInsteadOfOverflowing) {
  EXPECT_EQ(toPhysicalLength(-20, 1.5), 0u);
  EXPECT_EQ(toPhysicalLength(std::numeric_limits<double>::quiet_NaN(), 1.0), 0u);
  EXPECT_EQ(toPhysicalLength(1e300, 1.0), std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(toPhysicalCoordinate(-1e300, 1.0), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(toPhysicalLength(0.5, 1.0), 1u);
  EXPECT_EQ(toPhysicalLength(333.3, 1.5), 500u);
}

}  // namespace
}  // namespace tesvine::window
