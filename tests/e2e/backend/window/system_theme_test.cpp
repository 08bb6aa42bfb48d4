#include <gio/gio.h>
#include <gtk/gtk.h>

#include <vector>

#include "backend_fixture.h"

namespace tesvine::platform::gtk::testing {
namespace {

// The desktop preference lives in GSettings; run_on_display.py selects the in-memory
// backend, so the test can change it like the desktop would.
class SystemThemeTest : public BackendTest {
 protected:
  void SetUp() override {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE)
               : nullptr;
    bool hasKey = schema && g_settings_schema_has_key(schema, "color-scheme");
    if (schema) g_settings_schema_unref(schema);
    if (!hasKey) GTEST_SKIP() << "the desktop interface schema has no color-scheme key";
    settings_ = g_settings_new("org.gnome.desktop.interface");
    g_settings_set_string(settings_, "color-scheme", "default");
    BackendTest::SetUp();  // the platform reads the preference as it is now
  }

  void TearDown() override {
    if (settings_) g_object_unref(settings_);
  }

  GSettings* settings_ = nullptr;
};

TEST_F(SystemThemeTest, AWindowWithoutAThemeFollowsTheDesktopPreferenceAsItChanges) {
  EXPECT_EQ(platform_->screens().systemTheme(), Theme::Light);
  std::vector<Theme> reported;
  std::unique_ptr<NativeWindow> window;
  std::unique_ptr<NativeWindow> fixedLight;
  WindowEvents events;
  events.themeChanged = [&](Theme theme) {
    reported.push_back(theme);
    exitLoop();
  };
  WindowEvents fixedEvents;
  fixedEvents.themeChanged = [&](Theme theme) { reported.push_back(theme); };
  int code = runLoop([&] {
    WindowDescription light;
    light.title = "fixed";
    light.innerSize = {200, 200};
    light.theme = Theme::Light;
    auto fixed = platform_->createWindow(light, std::move(fixedEvents));
    ASSERT_TRUE(fixed) << fixed.error();
    fixedLight = std::move(*fixed);

    WindowDescription following;
    following.title = "following";
    following.innerSize = {200, 200};
    auto made = platform_->createWindow(following, std::move(events));
    ASSERT_TRUE(made) << made.error();
    window = std::move(*made);
    EXPECT_EQ(window->theme(), Theme::Light);
    g_settings_set_string(settings_, "color-scheme", "prefer-dark");
  });
  ASSERT_EQ(code, 0) << "no theme change reported";
  EXPECT_EQ(reported, std::vector<Theme>{Theme::Dark});
  EXPECT_EQ(window->theme(), Theme::Dark);
  EXPECT_EQ(fixedLight->theme(), Theme::Light);
  EXPECT_EQ(platform_->screens().systemTheme(), Theme::Dark);
  gboolean preferDark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &preferDark,
               nullptr);
  EXPECT_TRUE(preferDark);
}

}  // namespace
}  // namespace tesvine::platform::gtk::testing
