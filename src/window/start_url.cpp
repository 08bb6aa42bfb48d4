/*
 * Works out which URL a web view opens and the origin string that goes with it. The base from
 * applicationBase is what app paths are resolved against, and the resolved URL is in turn what
 * windowOrigin takes. The fallback base and a custom scheme's origin share one spelling helper, so
 * they agree for the same flag and style.
 */
#include "window/start_url.h"

#include <variant>

#include "context/page_contract.h"

namespace tesvine::window {
namespace {

std::string httpScheme(bool useHttpsScheme) {
  return useHttpsScheme ? "https" : "http";
}

std::string customSchemeOrigin(const std::string& scheme, bool useHttpsScheme,
                               platform::SchemeUrlStyle style) {
  if (style == platform::SchemeUrlStyle::SchemeLocalhost) return scheme + "://localhost";
  return httpScheme(useHttpsScheme) + "://" + scheme + ".localhost";
}

}  // namespace

Url hostOwnOrigin(bool useHttpsScheme, platform::SchemeUrlStyle style) {
  const std::string text =
      customSchemeOrigin(std::string(contract::kAssetScheme), useHttpsScheme, style) + "/";
  // Built from fixed names only, so it always parses.
  return *Url::parse(text);
}

Url applicationBase(const ApplicationContext& context, bool useHttpsScheme,
                    platform::SchemeUrlStyle style) {
  if (auto base = webContentBase(context)) return *base;
  return hostOwnOrigin(useHttpsScheme, style);
}

Result<Url> resolveStartUrl(const WindowUrl& url, const Url& base) {
  std::optional<Url> resolved;
  if (const auto* appPath = std::get_if<AppPath>(&url)) {
    if (appPath->path == "index.html") {
      // The base is used unchanged, so the file name never appears in the URL.
      resolved = base;
    } else {
      resolved = Url::parse(appPath->path, &base);
      if (!resolved) return Error{"invalid app path `" + appPath->path + "`"};
    }
  } else if (const auto* external = std::get_if<ExternalUrl>(&url)) {
    resolved = external->url;
  } else {
    resolved = std::get<CustomSchemeUrl>(url).url;
  }
  // Tested on the resolved URL rather than in one branch, so it covers all three kinds.
  if (resolved->scheme() == "data") {
    return Error{"data URLs are not allowed as the start URL of a web view"};
  }
  return *resolved;
}

std::string windowOrigin(const Url& startUrl, bool useHttpsScheme, platform::SchemeUrlStyle style) {
  const std::string& scheme = startUrl.scheme();
  if (scheme == "http" || scheme == "https") return startUrl.origin();
  if (scheme == "data" || !startUrl.hasHost() || startUrl.hostKind() == HostKind::Empty) {
    return "null";
  }
  return customSchemeOrigin(scheme, useHttpsScheme, style);
}

}  // namespace tesvine::window
