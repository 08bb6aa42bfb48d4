/*
 * Looks up and replaces headers in a plain list, with both operations sharing one case-insensitive
 * name comparison.
 */
#include "platform/http.h"

#include <algorithm>
#include <cctype>

namespace tesvine::platform {
namespace {

bool sameName(std::string_view a, std::string_view b) {
  // Taken as unsigned char because tolower is undefined for negative values other than EOF.
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

const std::string* findHeader(const HttpHeaders& headers, std::string_view name) {
  for (const auto& header : headers) {
    // Points into the list, so changing the list can invalidate it.
    if (sameName(header.name, name)) return &header.value;
  }
  return nullptr;
}

void setHeader(HttpHeaders& headers, std::string_view name, std::string value) {
  std::erase_if(headers, [&](const HttpHeader& header) { return sameName(header.name, name); });
  // The new header goes last, whatever position the old one had.
  headers.push_back({std::string(name), std::move(value)});
}

}  // namespace tesvine::platform
