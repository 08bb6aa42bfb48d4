#pragma once
// The asset scheme: serves the web documents built into the executable.

#include <string>
#include <string_view>

#include "context/application_context.h"
#include "platform/http.h"

namespace tesvine::window {

// The request URL's path with query and fragment cut off and one trailing "/" dropped,
// percent-decoded, without its leading "/"; empty means "index.html".
std::string assetPath(std::string_view requestUrl);

// Tries the path, then with ".html", then with "/index.html", then "index.html". A miss
// answers 500 with "asset not found: <path>". Every answer allows the window origin.
platform::HttpResponse answerAssetRequest(const platform::HttpRequest& request,
                                          const EmbeddedAssets& assets,
                                          const std::string& windowOrigin);

}  // namespace tesvine::window
