#pragma once
// Media types as they appear in a Content-Type header: "type/subtype; name=value".

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tesvine::bridge {

struct MediaType {
  std::string type;                                             // lower case
  std::string subtype;                                          // lower case
  std::vector<std::pair<std::string, std::string>> parameters;  // names lower case

  // "type/subtype" without parameters, e.g. "application/json".
  std::string essence() const { return type + "/" + subtype; }
};

// Nothing when the text is not a media type (no "/", an empty or non-token part, a
// parameter without "=", an unterminated quoted value).
std::optional<MediaType> parseMediaType(std::string_view text);

}  // namespace tesvine::bridge
