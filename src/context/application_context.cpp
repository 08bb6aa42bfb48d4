#include "context/application_context.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "context/web_origin.h"
#include "default_window_icon_data.h"
#include "support/semver.h"

#ifndef TESVINE_WEB_ORIGIN
#error "TESVINE_WEB_ORIGIN must name the service's web origin"
#endif
#ifndef TESVINE_DEV_SERVER_URL
#error "TESVINE_DEV_SERVER_URL must name the development server"
#endif
#ifndef TESVINE_DEVELOPMENT
#error "TESVINE_DEVELOPMENT must be 0 or 1"
#endif
#ifndef TESVINE_PACKAGE_KIND
#error "TESVINE_PACKAGE_KIND must name the package kind, or be empty for an unpackaged build"
#endif
#ifndef TESVINE_HOST_VERSION
#error "TESVINE_HOST_VERSION must give the host's own version"
#endif

namespace tesvine {
namespace {

constexpr std::string_view kProductName = "Tesvine";
constexpr std::string_view kVersion = "0.2.0";
constexpr std::string_view kIdentifier = "com.tesvine.app";
constexpr std::uint32_t kDefaultWindowIconSide = 32;

// `what` only labels the value in the error text, so pass a phrase that reads well after "the
// built-in".
Url parseBuiltInUrl(std::string_view what, std::string_view text) {
  auto url = Url::parse(text);
  if (!url) {
    throw std::runtime_error("the built-in " + std::string(what) + " \"" + std::string(text) +
                             "\" is not a valid URL");
  }
  return std::move(*url);
}

SemVer parseBuiltInVersion(std::string_view text) {
  auto version = SemVer::parse(text);
  if (!version) {
    throw std::runtime_error("the built-in version \"" + std::string(text) +
                             "\" is not a semantic version: " + version.error());
  }
  return std::move(version).value();
}

// The label must keep matching the window pattern in builtInGrant, which is also "main". A window
// under another label falls outside that grant.
WindowSettings mainWindow() {
  WindowSettings window;
  window.label = "main";
  // An app path, not a full address, so the same window settings serve both the development server
  // and the release origin.
  window.url = AppPath{"index.html"};
  window.title = std::string(kProductName);
  window.width = 1280.0;
  window.height = 800.0;
  window.minWidth = 900.0;
  window.minHeight = 600.0;
  window.center = true;
  return window;
}

AppSettings appSettings() {
  AppSettings app;
  app.windows.push_back(mainWindow());
  app.security.pattern = BrownfieldPattern{};
  app.security.freezePrototypes = false;
  return app;
}

BuildSettings buildSettings() {
  BuildSettings build;
  // Both addresses are parsed whichever flavour is built, so a malformed development address also
  // stops a release build from starting.
  build.devServerUrl = parseBuiltInUrl("development server address", builtInDevServerUrl());
  auto origin = parseWebOrigin(builtInWebOrigin());
  if (!origin)
    throw std::runtime_error("the built-in web-content base is refused: " + origin.error());
  build.webContentBase = std::move(*origin);
  return build;
}

PackagingSettings packagingSettings() {
  PackagingSettings packaging;
  packaging.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                     "icons/icon.icns", "icons/icon.ico"};
  packaging.webViewInstallMode = InstallerDrivenRuntime{};
  return packaging;
}

EmbeddedImage defaultWindowIcon() {
  const auto& pixels = embedded::defaultWindowIconPixels;
  // 32 x 32 pixels at 4 bytes each is 4096 bytes. Replacing the icon with one of another size
  // fails to compile until the side constant is changed too.
  static_assert(std::tuple_size_v<std::decay_t<decltype(pixels)>> ==
                    std::size_t{kDefaultWindowIconSide} * kDefaultWindowIconSide * 4,
                "the default window icon must be 32 x 32 RGBA pixels");
  return EmbeddedImage{std::span<const std::uint8_t>(pixels.data(), pixels.size()),
                       kDefaultWindowIconSide, kDefaultWindowIconSide};
}

}  // namespace

// Members not assigned here, such as the app icon and the embedded assets, keep their empty
// defaults.
ApplicationContext createApplicationContext() {
  ApplicationContext context;

  AppConfiguration& config = context.configuration;
  config.productName = std::string(kProductName);
  config.version = std::string(kVersion);
  config.identifier = std::string(kIdentifier);
  config.app = appSettings();
  config.build = buildSettings();
  config.packaging = packagingSettings();

  // Name and version come from the same constants as the configuration above, so the two records
  // agree. The designated initialisers have to stay in the order PackageDetails declares its
  // members.
  context.packageDetails = PackageDetails{
      .name = std::string(kProductName),
      .version = parseBuiltInVersion(kVersion),
      .authors = "you",
      .description = "Tesvine",
      .packageName = "tesvine",
  };

  context.defaultWindowIcon = defaultWindowIcon();
  context.accessPolicy = createAccessPolicy();
  context.development = TESVINE_DEVELOPMENT != 0;
  if (std::string_view kind = TESVINE_PACKAGE_KIND; !kind.empty()) {
    context.packageKind = std::string(kind);
  }
  return context;
}

std::string_view hostVersion() {
  return TESVINE_HOST_VERSION;
}

std::string_view builtInWebOrigin() {
  return TESVINE_WEB_ORIGIN;
}
std::string_view builtInDevServerUrl() {
  return TESVINE_DEV_SERVER_URL;
}

std::optional<Url> webContentBase(const ApplicationContext& context) {
  if (const Url* base = webContentBaseIn(context)) return *base;
  return std::nullopt;
}

const Url* webContentBaseIn(const ApplicationContext& context) {
  const BuildSettings& build = context.configuration.build;
  if (context.development) return build.devServerUrl ? &*build.devServerUrl : nullptr;
  if (build.webContentBase) return std::get_if<Url>(&*build.webContentBase);
  return nullptr;
}

}  // namespace tesvine
