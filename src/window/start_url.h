#pragma once
// Which URL a web view starts with, and the origin its window is known by.

#include <string>

#include "context/application_context.h"
#include "context/window_settings.h"
#include "platform/platform.h"
#include "support/result.h"
#include "support/url.h"

namespace tesvine::window {

// Where the host's own content is reached when no web-content base is configured:
// "http(s)://tesvine.localhost/" or, in the scheme-localhost form, "tesvine://localhost/".
Url hostOwnOrigin(bool useHttpsScheme, platform::SchemeUrlStyle style);

// The base app paths resolve against: the web-content base, else the host's own origin.
Url applicationBase(const ApplicationContext& context, bool useHttpsScheme,
                    platform::SchemeUrlStyle style);

// "index.html" is the base itself; other app paths resolve against the base; full URLs
// stay as they are. A data URL is refused.
Result<Url> resolveStartUrl(const WindowUrl& url, const Url& base);

// http/https: scheme, host and explicit port; no host or a data URL: "null"; any other
// scheme S: "http(s)://S.localhost", or "S://localhost" in the scheme-localhost form.
std::string windowOrigin(const Url& startUrl, bool useHttpsScheme, platform::SchemeUrlStyle style);

}  // namespace tesvine::window
