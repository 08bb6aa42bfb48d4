#include <gtk/gtk.h>

#include <vector>

#include "backend_fixture.h"
#include "platform/gtk/window/gtk_native_window.h"

namespace tesvine::platform::gtk::testing {
namespace {

using WindowTest = BackendTest;

WindowDescription description() {
  WindowDescription window;
  window.label = "main";
  window.title = "Window under test";
  window.innerSize = {500, 400};
  window.minInnerSize = PhysicalSize{300, 200};
  return window;
}

GtkWindow* widgetOf(NativeWindow& window) {
  auto* gtkWindow = dynamic_cast<GtkNativeWindow*>(&window);
  return gtkWindow ? gtkWindow->widget() : nullptr;
}

// Calls `then` once the window is on screen.
void whenMapped(NativeWindow& window, std::function<void()> then) {
  auto* callback = new std::function<void()>(std::move(then));
  g_signal_connect_data(
      widgetOf(window), "map-event",
      G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return FALSE;
      }),
      callback, [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
      GConnectFlags(0));
}

TEST_F(WindowTest, OpensWithItsTitleAndSizeAndCannotBeMadeSmallerThanItsMinimum) {
  std::unique_ptr<NativeWindow> window;
  std::vector<PhysicalSize> resizes;
  WindowEvents events;
  events.resized = [&](PhysicalSize size) {
    resizes.push_back(size);
    exitLoop();
  };
  PhysicalSize mappedSize;
  std::string mappedTitle;
  int code = runLoop([&] {
    auto made = platform_->createWindow(description(), std::move(events));
    ASSERT_TRUE(made) << made.error();
    window = std::move(*made);
    whenMapped(*window, [&] {
      mappedSize = window->innerSize();
      mappedTitle = window->title();
      gtk_window_resize(widgetOf(*window), 100, 100);
    });
  });
  ASSERT_EQ(code, 0) << "no resize reported";
  EXPECT_EQ(mappedTitle, "Window under test");
  EXPECT_EQ(mappedSize, (PhysicalSize{500, 400}));
  ASSERT_EQ(resizes.size(), 1u);
  EXPECT_EQ(resizes.front(), (PhysicalSize{300, 200}));
  EXPECT_EQ(window->innerSize(), (PhysicalSize{300, 200}));
}

TEST_F(WindowTest, ACloseRequestThatIsRefusedKeepsTheWindowAndAnAcceptedOneDestroysIt) {
  std::unique_ptr<NativeWindow> window;
  int requests = 0;
  int destroyed = 0;
  WindowEvents events;
  events.closeRequested = [&] {
    ++requests;
    if (requests == 1) {
      platform_->eventLoop().post([&] {
        EXPECT_TRUE(window->isVisible());
        gtk_window_close(widgetOf(*window));
      });
    }
    return requests > 1;
  };
  events.destroyed = [&] {
    ++destroyed;
    exitLoop();
  };
  int code = runLoop([&] {
    auto made = platform_->createWindow(description(), std::move(events));
    ASSERT_TRUE(made) << made.error();
    window = std::move(*made);
    whenMapped(*window, [&] { gtk_window_close(widgetOf(*window)); });
  });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(requests, 2);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(widgetOf(*window), nullptr);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->title(), "");
}

TEST_F(WindowTest, AnIconWhoseBufferDoesNotMatchItsSizeIsRefused) {
  struct Case {
    const char* name;
    std::size_t bytes;
    std::uint32_t width;
    std::uint32_t height;
  };
  const Case cases[] = {{"one byte short", 4095, 32, 32},
                        {"pixel count differs", 4096, 16, 16},
                        {"no pixels", 0, 0, 0},
                        {"zero width", 4096, 0, 32}};
  for (const Case& c : cases) {
    WindowDescription window = description();
    window.icon = RgbaImage{std::vector<std::uint8_t>(c.bytes, 0xff), c.width, c.height};
    auto made = platform_->createWindow(window, {});
    EXPECT_FALSE(made) << c.name;
  }
  WindowDescription good = description();
  good.icon = RgbaImage{std::vector<std::uint8_t>(4096, 0xff), 32, 32};
  EXPECT_TRUE(platform_->createWindow(good, {}));
}

TEST_F(WindowTest, AFixedThemeIsKeptAndGivenToTheToolkit) {
  WindowDescription dark = description();
  dark.theme = Theme::Dark;
  auto made = platform_->createWindow(dark, {});
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ((*made)->theme(), Theme::Dark);
  gboolean preferDark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &preferDark,
               nullptr);
  EXPECT_TRUE(preferDark);
}

}  // namespace
}  // namespace tesvine::platform::gtk::testing
