/*
 * Pins the values that createApplicationContext builds in: the configuration record, the single
 * window, package details, web addresses and the default icon. Each test reads a context made
 * afresh by the fixture, mostly through a reference to its configuration. The last test changes
 * copies of that context to show how webContentBase picks an address from the development flag and
 * gives none when the matching setting is absent or is a folder.
 */
#include "context/application_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "support/url.h"

namespace tesvine {
namespace {

// GoogleTest builds a new fixture object for each test, so a change made to the context in one
// test cannot reach another.
class ApplicationContextTest : public ::testing::Test {
 protected:
  ApplicationContext context = createApplicationContext();
  // Refers into the context above and must stay declared after it, since members are initialised
  // in order of declaration.
  const AppConfiguration& config = context.configuration;
};

TEST_F(ApplicationContextTest, ConfigurationRecordHoldsTheBuiltInValues) {
  EXPECT_EQ(config.identifier, "com.tesvine.app");
  EXPECT_EQ(config.productName, "Tesvine");
  EXPECT_EQ(config.version, "0.2.0");
  EXPECT_FALSE(config.schemaReference.has_value());
  EXPECT_FALSE(config.executableName.has_value());
  EXPECT_TRUE(config.pluginSettings.empty());

  const AppSettings& app = config.app;
  EXPECT_FALSE(app.trayIconSettings.has_value());
  EXPECT_FALSE(app.privateMacApi);
  EXPECT_FALSE(app.globalBridgeApi);
  EXPECT_FALSE(app.gtkApplicationId);

  const SecuritySettings& security = app.security;
  EXPECT_TRUE(std::holds_alternative<BrownfieldPattern>(security.pattern));
  EXPECT_FALSE(security.freezePrototypes);
  EXPECT_FALSE(security.contentSecurityPolicy.has_value());
  EXPECT_FALSE(security.devContentSecurityPolicy.has_value());
  // Checked with ASSERT because std::get throws when the variant holds another alternative.
  ASSERT_TRUE(std::holds_alternative<bool>(security.cspModificationExemptions));
  EXPECT_FALSE(std::get<bool>(security.cspModificationExemptions));
  EXPECT_TRUE(security.assetScheme.scope.empty());
  EXPECT_FALSE(security.assetScheme.enabled);
  EXPECT_TRUE(security.inlineCapabilities.empty());
  EXPECT_FALSE(security.responseHeaders.has_value());

  // Vector equality also fixes the order of the icons. The extra parentheses keep the macro from
  // splitting the braced list at its commas.
  EXPECT_EQ(
      config.packaging.icons,
      (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                "icons/icon.icns", "icons/icon.ico"}));
  // Start-up points the engine at a bundled runtime only in fixed-runtime mode.
  EXPECT_FALSE(std::holds_alternative<FixedRuntime>(config.packaging.webViewInstallMode));
}

TEST_F(ApplicationContextTest, HoldsExactlyOneWindowThatStartUpCreates) {
  // Has to stop the test when it fails, because front() on an empty list is undefined.
  ASSERT_EQ(config.app.windows.size(), 1u);
  const WindowSettings& window = config.app.windows.front();
  EXPECT_TRUE(window.create);
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, WindowUrl{AppPath{"index.html"}});

  // The values this build settles on.
  EXPECT_EQ(window.title, "Tesvine");
  // Exact comparison of floating-point values is fine here, as whole numbers of this size are
  // represented exactly.
  EXPECT_EQ(window.width, 1280.0);
  EXPECT_EQ(window.height, 800.0);
  EXPECT_EQ(window.minWidth, 900.0);
  EXPECT_EQ(window.minHeight, 600.0);
  EXPECT_TRUE(window.center);

  // Everything else is the reader's default.
  WindowSettings expected;
  expected.title = "Tesvine";
  expected.width = 1280.0;
  expected.height = 800.0;
  expected.minWidth = 900.0;
  expected.minHeight = 600.0;
  expected.center = true;
  // Compares the whole record, so a field that departs from its default without being listed above
  // makes the test fail.
  EXPECT_EQ(window, expected);
  // The comparison above would still pass if a default itself changed, since both sides would
  // change together. These lines fix the defaults by value.
  EXPECT_FALSE(window.maxWidth.has_value());
  EXPECT_FALSE(window.x.has_value());
  EXPECT_TRUE(window.resizable);
  EXPECT_TRUE(window.dragDropEnabled);
  EXPECT_FALSE(window.useHttpsScheme);
  EXPECT_FALSE(window.devtools.has_value());
  EXPECT_FALSE(window.theme.has_value());
}

TEST_F(ApplicationContextTest, PackageDetailsCarryTheParsedVersion) {
  const PackageDetails& details = context.packageDetails;
  EXPECT_EQ(details.name, "Tesvine");
  EXPECT_EQ(details.version.major, 0u);
  EXPECT_EQ(details.version.minor, 2u);
  EXPECT_EQ(details.version.patch, 0u);
  EXPECT_TRUE(details.version.preRelease.empty());
  EXPECT_TRUE(details.version.buildMetadata.empty());
  EXPECT_EQ(details.authors, "you");
  EXPECT_EQ(details.description, "Tesvine");
  EXPECT_EQ(details.packageName, "tesvine");
}

TEST_F(ApplicationContextTest, BuildGroupHoldsBothParsedAddresses) {
  ASSERT_TRUE(config.build.webContentBase.has_value());
  // The base is a variant inside an optional, and get_if gives null if it holds a folder path
  // instead of an address.
  const Url* base = std::get_if<Url>(&*config.build.webContentBase);
  ASSERT_NE(base, nullptr);
  const auto configured = Url::parse(builtInWebOrigin());
  ASSERT_TRUE(configured.has_value());
  // Origins are compared and not the full text, because a parsed address gains the path "/" even
  // when the configured origin has none.
  EXPECT_EQ(base->origin(), configured->origin());
  EXPECT_EQ(base->scheme(), "https");
  EXPECT_EQ(base->pathname(), "/");

  ASSERT_TRUE(config.build.devServerUrl.has_value());
  // Requires the built-in text to be in the form the parser writes back, so leaving out a final
  // slash, for example, would fail here.
  EXPECT_EQ(config.build.devServerUrl->href(), builtInDevServerUrl());
  EXPECT_EQ(config.build.devServerUrl->scheme(), "http");
}

TEST_F(ApplicationContextTest, DefaultWindowIconReferencesA32By32RgbaImage) {
  EXPECT_EQ(context.defaultWindowIcon.width, 32u);
  EXPECT_EQ(context.defaultWindowIcon.height, 32u);
  // 32 x 32 pixels at four bytes each make 4096. The check after this compares addresses, not
  // contents, so an icon that held its own copy of the bytes would fail it.
  EXPECT_EQ(context.defaultWindowIcon.pixels.size(), 4096u);
  // Referenced, not copied: two contexts share the same bytes.
  EXPECT_EQ(createApplicationContext().defaultWindowIcon.pixels.data(),
            context.defaultWindowIcon.pixels.data());
  EXPECT_FALSE(context.appIcon.has_value());
}

TEST_F(ApplicationContextTest, CarriesNoWebContentOrExtraScripts) {
  EXPECT_TRUE(context.embeddedAssets.documents.empty());
  EXPECT_TRUE(context.embeddedAssets.cspHashes.empty());
  EXPECT_FALSE(context.globalApiScripts.has_value());
  // In contrast to the empty groups above, the access policy must grant something.
  EXPECT_FALSE(context.accessPolicy.granted.empty());
}

TEST_F(ApplicationContextTest, WebContentBaseFollowsTheFlavour) {
  // Works on copies so that the fixture's own configuration stays unchanged and can serve as the
  // expected value.
  ApplicationContext release = context;
  // Set explicitly in both copies, so the result does not depend on the flag this build starts
  // with.
  release.development = false;
  ASSERT_TRUE(webContentBase(release).has_value());
  EXPECT_EQ(webContentBase(release)->href(), std::get<Url>(*config.build.webContentBase).href());

  ApplicationContext development = context;
  development.development = true;
  ASSERT_TRUE(webContentBase(development).has_value());
  EXPECT_EQ(webContentBase(development)->href(), builtInDevServerUrl());

  development.configuration.build.devServerUrl.reset();
  // The copy still holds its release address, so this shows that development does not fall back to
  // it.
  EXPECT_FALSE(webContentBase(development).has_value());

  // A local folder is no base for app paths.
  release.configuration.build.webContentBase = std::filesystem::path("dist");
  EXPECT_FALSE(webContentBase(release).has_value());
  release.configuration.build.webContentBase.reset();
  // Nor does release fall back to the development server address, which this copy still holds.
  EXPECT_FALSE(webContentBase(release).has_value());
}

}  // namespace
}  // namespace tesvine
