#pragma once
// Everything built into the executable that describes the application, assembled once at
// start-up and read-only afterwards (share it as std::shared_ptr<const ApplicationContext>).

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/access_policy.h"
#include "context/app_configuration.h"
#include "context/package_details.h"
#include "support/url.h"

namespace tesvine {

// Straight-alpha RGBA pixels kept in the executable's read-only data; referenced, never
// copied, so the span stays valid for the life of the process.
struct EmbeddedImage {
  std::span<const std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Web documents the executable carries itself, by path, and the hashes their
// content-security policy allows.
struct EmbeddedAssets {
  std::map<std::string, std::vector<std::uint8_t>> documents;
  std::vector<std::string> cspHashes;
};

struct ApplicationContext {
  AppConfiguration configuration;
  PackageDetails packageDetails;
  std::optional<EmbeddedImage> appIcon;
  EmbeddedImage defaultWindowIcon;
  AccessPolicy accessPolicy;
  EmbeddedAssets embeddedAssets;
  // Extra page scripts publishing the bridge under a page global; absent in this build.
  std::optional<std::vector<std::string>> globalApiScripts;
  // The development flavour loads the development server instead of the web origin.
  bool development = false;
  // The kind of package this executable was built for ("deb", "nsis", ...); absent for an
  // unpackaged build. Fixed when the executable is built.
  std::optional<std::string> packageKind;
};

// Builds the context of this build. A built-in value that fails to parse is a fault of the
// build itself: it throws std::runtime_error naming the value.
ApplicationContext createApplicationContext();

// The version of the host program itself (not of the hosted application).
std::string_view hostVersion();

// The texts this build was configured with, before parsing.
std::string_view builtInWebOrigin();
std::string_view builtInDevServerUrl();

// The base a web view's app paths resolve against: the development server in the
// development flavour, otherwise the web-content base when that is a URL.
std::optional<Url> webContentBase(const ApplicationContext& context);
// The same base where the context holds it (null when there is none), for a reader that
// needs no copy of its own.
const Url* webContentBaseIn(const ApplicationContext& context);

}  // namespace tesvine
