#pragma once
// The release web-content base. Pages from it get the whole Local grant, so it must name an
// https origin exactly: the configure step refuses anything else, and start-up checks again
// so that a build made around that step still cannot load its app from a plain-http address
// or from a path below the origin.

#include <string_view>

#include "support/result.h"
#include "support/url.h"

namespace tesvine {

// The parsed URL when `text` is an https URL with a host, the path "/" and no credentials,
// query or fragment; otherwise an error naming the value and what is wrong with it.
Result<Url> parseWebOrigin(std::string_view text);

}  // namespace tesvine
