#include "context/web_origin.h"

#include <string>

namespace tesvine {

Result<Url> parseWebOrigin(std::string_view text) {
  const auto refuse = [text](std::string_view why) {
    return Error{"the web origin \"" + std::string(text) + "\" " + std::string(why)};
  };
  auto url = Url::parse(text);
  if (!url) return refuse("is not a valid URL");
  if (url->scheme() != "https") return refuse("is not an https URL");
  if (!url->username().empty() || !url->password().empty()) {
    return refuse("carries credentials");
  }
  if (url->pathname() != "/") return refuse("has a path other than \"/\"");
  // An empty query or fragment ("?", "#") still makes the text something other than the
  // origin, though the serialisations of search() and hash() drop them.
  if (!url->search().empty() || !url->hash().empty() ||
      text.find_first_of("?#") != std::string_view::npos) {
    return refuse("has a query or a fragment");
  }
  return std::move(*url);
}

}  // namespace tesvine
