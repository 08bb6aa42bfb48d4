#include "bridge/origin_class.h"

#include <algorithm>

#include "context/page_contract.h"

namespace tesvine::bridge {
namespace {

// Scheme, host and port as the parser normalises them, so a default port equals no port.
bool sameOrigin(const Url& a, const Url& b) {
  return a.hasHost() && b.hasHost() && a.scheme() == b.scheme() && a.hostname() == b.hostname() &&
         a.portNumber() == b.portNumber();
}

bool isRegisteredScheme(const LocalOriginsView& local, std::string_view name) {
  return !name.empty() && std::find(local.customSchemes.begin(), local.customSchemes.end(), name) !=
                              local.customSchemes.end();
}

// Custom schemes reached as http(s)://<scheme>.localhost/...; the own content lives at
// contract::kOwnContentHost, over http or https as the page itself uses.
bool isLocalSubdomainStyle(const Url& url, const LocalOriginsView& local) {
  const std::string ownScheme = url.scheme() == "https" ? "https" : "http";
  const bool ownSchemeMatches = url.scheme() == ownScheme;
  const bool isDomain = url.hasHost() && url.hostKind() == HostKind::Domain;

  if (ownSchemeMatches && isDomain && url.hostname() == contract::kOwnContentHost) return true;

  if (local.contentBase) {
    if (sameOrigin(*local.contentBase, url)) return true;
  } else if (const auto base =
                 Url::parse(ownScheme + "://" + std::string(contract::kOwnContentHost))) {
    if (sameOrigin(*base, url)) return true;
  }

  // Only <scheme>.localhost itself: a first label alone would let any host such as
  // ipc.example.com pass for the host's own content.
  if (!ownSchemeMatches || !isDomain) return false;
  constexpr std::string_view kLocalhostSuffix = ".localhost";
  const std::string host = url.hostname();
  if (!host.ends_with(kLocalhostSuffix)) return false;
  const std::string firstLabel = host.substr(0, host.size() - kLocalhostSuffix.size());
  return firstLabel.find('.') == std::string::npos && isRegisteredScheme(local, firstLabel);
}

// Custom schemes reached as <scheme>://localhost/...: the scheme marks own content, on the
// host "localhost" only, the one form the host itself hands out.
bool isLocalSchemeStyle(const Url& url, const LocalOriginsView& local) {
  if (isRegisteredScheme(local, url.scheme())) {
    return url.hasHost() && url.hostname() == "localhost";
  }
  return local.contentBase && sameOrigin(*local.contentBase, url);
}

LocalOriginsView viewOf(const LocalOrigins& local) {
  return LocalOriginsView{
      .contentBase = local.contentBase ? &*local.contentBase : nullptr,
      .customSchemes = local.customSchemes,
      .schemeStyle = local.schemeStyle,
  };
}

}  // namespace

OriginClass classifyOrigin(std::string_view originUrl, const LocalOrigins& local) {
  return classifyOrigin(originUrl, viewOf(local));
}

OriginClass classifyOrigin(const Url& parsed, std::string_view originUrl,
                           const LocalOrigins& local) {
  return classifyOrigin(parsed, originUrl, viewOf(local));
}

OriginClass classifyOrigin(std::string_view originUrl, const LocalOriginsView& local) {
  if (auto url = Url::parse(originUrl)) return classifyOrigin(*url, originUrl, local);
  return OriginClass::remote(std::string(originUrl));
}

OriginClass classifyOrigin(const Url& parsed, std::string_view originUrl,
                           const LocalOriginsView& local) {
  const bool isLocal = local.schemeStyle == platform::SchemeUrlStyle::LocalhostSubdomain
                           ? isLocalSubdomainStyle(parsed, local)
                           : isLocalSchemeStyle(parsed, local);
  if (isLocal) return OriginClass::local();
  return OriginClass::remote(std::string(originUrl));
}

}  // namespace tesvine::bridge
