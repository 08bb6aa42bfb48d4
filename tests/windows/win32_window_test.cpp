/*
 * Drives real native windows and the monitor list through the one backend the test program shares.
 * Each window test starts from the same description, sends messages or calls the wrapper, and
 * compares what the wrapper reports with what Win32 says of the handle. Posted messages take
 * effect only once the queue is pumped, while sent messages and direct calls are checked at once.
 * The screen test measures against system metrics and expects a primary monitor at scale 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/windows/win32_native_window.h"
#include "platform/windows/win32_screens.h"
#include "win32_test_support.h"

namespace tesvine::platform::windows {
namespace {

using testing::backend;
using testing::pumpMessages;

// The values are fixed so that tests can compare with literals. The minimum lies below the
// starting size, so creation itself is not clamped.
WindowDescription description() {
  WindowDescription window;
  window.label = "main";
  window.title = "Tesvine";
  window.innerSize = {800, 600};
  window.outerPosition = PhysicalPosition{120, 90};
  window.minInnerSize = PhysicalSize{400, 300};
  window.scaleFactor = 1.0;
  return window;
}

// Takes the window out of the backend's result, so the caller owns it as the concrete type and can
// reach its handle. A failed creation is recorded here and gives null, which callers must assert
// on before use.
std::unique_ptr<Win32NativeWindow> makeWindow(const WindowDescription& window,
                                              WindowEvents events = {}) {
  auto made = backend().createWindow(window, std::move(events));
  EXPECT_TRUE(made) << (made ? "" : made.error());
  if (!made) return nullptr;
  return std::unique_ptr<Win32NativeWindow>(static_cast<Win32NativeWindow*>(made->release()));
}

TEST(Win32Window, TakesItsSizePositionAndMinimumFromTheDescriptionAtScaleOne) {
  auto window = makeWindow(description());
  ASSERT_TRUE(window);
  pumpMessages();
  EXPECT_EQ(window->scaleFactor(), 1.0);
  EXPECT_EQ(window->innerSize(), (PhysicalSize{800, 600}));
  EXPECT_EQ(window->outerPosition(), (PhysicalPosition{120, 90}));
  EXPECT_EQ(window->title(), "Tesvine");

  // The outer size is the inner size and the frame of the window's style.
  const FrameExtents frame = backend().screens().decoratedFrame(1.0);
  // With a frame of 8 left, 8 right, 31 top and 8 bottom, for example, this would be 816 x 639.
  EXPECT_EQ(window->outerSize(),
            (PhysicalSize{800u + frame.left + frame.right, 600u + frame.top + frame.bottom}));

  // The minimum is the inner 400 x 300: the user cannot shrink the window below it.
  MINMAXINFO limits{};
  // SendMessageW returns after the window procedure has run, so the limits are filled without
  // pumping. Windows counts track sizes on the outer window, hence the added frame.
  SendMessageW(window->handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 400 + frame.left + frame.right);
  EXPECT_EQ(limits.ptMinTrackSize.y, 300 + frame.top + frame.bottom);
  window->setInnerSize({100, 100});
  pumpMessages();
  EXPECT_EQ(window->innerSize(), (PhysicalSize{400, 300}));
}

TEST(Win32Window, ClassHasNoIconsAndTheWindowOnlyItsSmallIcon) {
  WindowDescription window = description();
  RgbaImage icon;
  icon.width = icon.height = 32;
  icon.pixels.assign(std::size_t{32} * 32 * 4, 0);
  // Index 3 is the first pixel's alpha and 8 bytes are two pixels, so every second pixel is opaque
  // and the rest stay transparent.
  for (std::size_t i = 3; i < icon.pixels.size(); i += 8) icon.pixels[i] = 255;
  window.icon = icon;
  auto made = makeWindow(window);
  ASSERT_TRUE(made);
  HWND handle = made->handle();
  EXPECT_EQ(GetClassLongPtrW(handle, GCLP_HICON), 0);
  EXPECT_EQ(GetClassLongPtrW(handle, GCLP_HICONSM), 0);
  const auto small = SendMessageW(handle, WM_GETICON, ICON_SMALL, 0);
  EXPECT_NE(small, 0);
  EXPECT_EQ(small, reinterpret_cast<LRESULT>(made->smallIcon().get()));
  EXPECT_EQ(SendMessageW(handle, WM_GETICON, ICON_BIG, 0), 0);

  // GetIconInfo hands out new bitmaps that the caller must delete. The size shows that the 32 x 32
  // image was kept and not scaled down.
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(made->smallIcon().get(), &info));
  BITMAP colour{};
  GetObjectW(info.hbmColor, sizeof colour, &colour);
  EXPECT_EQ(colour.bmWidth, 32);
  EXPECT_EQ(colour.bmHeight, 32);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);

  // A buffer one byte short is refused: the icon stays as it was.
  RgbaImage broken = icon;
  broken.pixels.pop_back();
  auto before = made->smallIcon();
  made->setIcon(broken);
  EXPECT_EQ(made->smallIcon(), before);
}

TEST(Win32Window, CloseRequestAsksAndOnlyDestroysWhenAllowed) {
  // The callbacks capture these by reference, so the answer can change after creation. Declared
  // before the window, they outlive it.
  bool allow = false;
  int asked = 0;
  int destroyed = 0;
  WindowEvents events;
  events.closeRequested = [&] {
    ++asked;
    return allow;
  };
  events.destroyed = [&] { ++destroyed; };
  auto window = makeWindow(description(), events);
  ASSERT_TRUE(window);
  HWND handle = window->handle();

  // Vetoed: the close button's message changes nothing.
  PostMessageW(handle, WM_CLOSE, 0, 0);
  pumpMessages();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(destroyed, 0);
  EXPECT_TRUE(IsWindow(handle));

  allow = true;
  // No pump follows: the request must ask the same callback and finish the destruction before it
  // returns.
  window->requestClose();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(IsWindow(handle));
  // The wrapper outlives its native window and must not keep the dead handle.
  EXPECT_EQ(window->handle(), nullptr);
}

TEST(Win32Window, ReportsSizeChangesAndDestructionOnce) {
  std::vector<PhysicalSize> sizes;
  int destroyed = 0;
  WindowEvents events;
  events.resized = [&](PhysicalSize size) { sizes.push_back(size); };
  events.destroyed = [&] { ++destroyed; };
  auto window = makeWindow(description(), events);
  ASSERT_TRUE(window);
  window->setInnerSize({640, 480});
  pumpMessages();
  // Earlier size reports are allowed, so just the last one is compared; it exists only if the list
  // is not empty.
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back(), (PhysicalSize{640, 480}));
  window->destroy();
  // The second call must do nothing, leaving the count at 1.
  window->destroy();
  EXPECT_EQ(destroyed, 1);
}

TEST(Win32Screens, NamesThePrimaryMonitorWithItsAreaAndScale) {
  const auto monitors = backend().screens().monitors();
  ASSERT_FALSE(monitors.empty());
  const auto primary = backend().screens().primaryMonitor();
  ASSERT_TRUE(primary);
  ASSERT_TRUE(primary->name);
  EXPECT_FALSE(primary->name->empty());
  // Windows places the primary monitor's top left corner at the origin of the virtual screen.
  EXPECT_EQ(primary->position, (PhysicalPosition{0, 0}));
  EXPECT_EQ(primary->size.width, static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSCREEN)));
  EXPECT_EQ(primary->size.height, static_cast<std::uint32_t>(GetSystemMetrics(SM_CYSCREEN)));
  // The work area leaves out space reserved by taskbars and may equal the full size when there is
  // none.
  EXPECT_LE(primary->workSize.width, primary->size.width);
  EXPECT_LE(primary->workSize.height, primary->size.height);
  EXPECT_EQ(primary->scaleFactor, 1.0);

  const auto at = backend().screens().monitorAt({10, 10});
  ASSERT_TRUE(at);
  EXPECT_EQ(at->name, primary->name);
  // A point outside the monitors gives no result, not the nearest monitor.
  EXPECT_FALSE(backend().screens().monitorAt({-100000, -100000}));

  // Two different coordinates, so that swapping x and y would show.
  SetCursorPos(33, 44);
  const CursorPoint cursor = backend().screens().cursorPosition();
  EXPECT_EQ(cursor.x, 33);
  EXPECT_EQ(cursor.y, 44);
}

}  // namespace
}  // namespace tesvine::platform::windows
