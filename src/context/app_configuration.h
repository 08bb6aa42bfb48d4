#pragma once
// The application's configuration record, built into the executable. Groups the host never
// acts on are kept as plain data so the record stays complete.

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "context/window_settings.h"
#include "support/url.h"

namespace tesvine {

// A content-security policy: either the policy text, or its directives with their sources.
using ContentSecurityPolicy =
    std::variant<std::string, std::map<std::string, std::vector<std::string>>>;

// Either a switch for every directive, or the directives the host must leave untouched.
using CspModificationExemptions = std::variant<bool, std::vector<std::string>>;

// The scheme that serves local files to a page.
struct AssetSchemeSettings {
  std::vector<std::string> scope;  // file paths the page may reach
  bool enabled = false;
};

// The page and the host talk directly.
struct BrownfieldPattern {};
// The page's calls pass through an isolated frame served from a folder.
struct IsolationPattern {
  std::filesystem::path folder;
};
using BridgePattern = std::variant<BrownfieldPattern, IsolationPattern>;

struct SecuritySettings {
  std::optional<ContentSecurityPolicy> contentSecurityPolicy;
  std::optional<ContentSecurityPolicy> devContentSecurityPolicy;
  bool freezePrototypes = false;
  CspModificationExemptions cspModificationExemptions = false;
  AssetSchemeSettings assetScheme;
  BridgePattern pattern = BrownfieldPattern{};
  std::vector<nlohmann::json> inlineCapabilities;
  std::optional<std::map<std::string, std::string>> responseHeaders;
};

struct AppSettings {
  std::vector<WindowSettings> windows;
  SecuritySettings security;
  std::optional<nlohmann::json> trayIconSettings;  // the host creates no tray icon
  bool privateMacApi = false;
  bool globalBridgeApi = false;
  bool gtkApplicationId = false;
};

// Where a release build's web content lives: a URL, or a local folder.
using WebContentLocation = std::variant<Url, std::filesystem::path>;

// Settings of the build tool; the host never reads them.
struct BuildToolSettings {
  std::optional<std::string> runner;
  std::vector<std::string> commands;
  std::vector<std::string> features;
  bool skipUnusedCommands = false;
};

struct BuildSettings {
  std::optional<Url> devServerUrl;
  std::optional<WebContentLocation> webContentBase;
  BuildToolSettings tool;
};

// The web-view runtime ships beside the executable, in this folder (relative to the
// executable's folder unless absolute).
struct FixedRuntime {
  std::filesystem::path path;
};
// The installer provides the system-wide runtime when it is missing.
struct InstallerDrivenRuntime {
  bool silent = true;
};
using WebViewInstallMode = std::variant<InstallerDrivenRuntime, FixedRuntime>;

struct PackagingSettings {
  std::vector<std::string> icons;
  WebViewInstallMode webViewInstallMode = InstallerDrivenRuntime{};
  nlohmann::json installerData = nlohmann::json::object();  // read by the packager only
};

struct AppConfiguration {
  std::optional<std::string> schemaReference;
  std::optional<std::string> productName;
  std::optional<std::string> executableName;
  std::optional<std::string> version;
  std::string identifier;
  AppSettings app;
  BuildSettings build;
  PackagingSettings packaging;
  std::map<std::string, nlohmann::json> pluginSettings;
};

}  // namespace tesvine
