#pragma once
// Sorting the page behind a call into the application's own content or a remote page.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/access_policy.h"
#include "platform/platform.h"
#include "support/url.h"

namespace tesvine::bridge {

// What counts as the application's own content for one classification.
struct LocalOrigins {
  // The web content the application loads: the release web-content base, or the development
  // server in the development flavour. Absent when there is none.
  std::optional<Url> contentBase;
  // Custom schemes registered for web views, snapshotted by the caller under the registry's lock.
  std::vector<std::string> customSchemes;
  platform::SchemeUrlStyle schemeStyle = platform::SchemeUrlStyle::SchemeLocalhost;
};

// The same, borrowed from where the caller keeps it, so that a classification per call
// copies neither the content base nor the scheme list.
struct LocalOriginsView {
  const Url* contentBase = nullptr;
  std::span<const std::string> customSchemes;
  platform::SchemeUrlStyle schemeStyle = platform::SchemeUrlStyle::SchemeLocalhost;
};

// `originUrl` is the Origin header of a call or the URL of the posting document. Text that is
// not a URL is remote; a remote class carries the text as given.
OriginClass classifyOrigin(std::string_view originUrl, const LocalOrigins& local);
// The same for a caller whose `originUrl` the endpoint already parsed into `parsed`.
OriginClass classifyOrigin(const Url& parsed, std::string_view originUrl,
                           const LocalOrigins& local);
OriginClass classifyOrigin(std::string_view originUrl, const LocalOriginsView& local);
OriginClass classifyOrigin(const Url& parsed, std::string_view originUrl,
                           const LocalOriginsView& local);

}  // namespace tesvine::bridge
