/*
 * Answers requests from documents held in memory. assetPath reduces the URL to a lookup key,
 * answerAssetRequest tries that key and its fallbacks, and mediaTypeFor judges the candidate that
 * matched, not the path that was asked for. Because "index.html" is the last candidate, an unknown
 * path gets that page with status 200, and the 500 answer is reached only when that document is
 * absent too.
 */
#include "window/asset_protocol.h"

#include <array>
#include <utility>

#include "support/url.h"

namespace tesvine::window {
namespace {

std::string_view mediaTypeFor(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},
      {".wasm", "application/wasm"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain"},
  }};
  for (const auto& [extension, type] : kTypes) {
    // The match is case-sensitive, so ".PNG" gets the generic type. No listed extension is a
    // suffix of another, so their order does not matter.
    if (path.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

}  // namespace

std::string assetPath(std::string_view requestUrl) {
  std::string_view rest = requestUrl;
  if (auto schemeEnd = rest.find("://"); schemeEnd != std::string_view::npos) {
    rest.remove_prefix(schemeEnd + 3);
    auto authorityEnd = rest.find_first_of("/?#");
    rest = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
  }
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.ends_with('/')) rest.remove_suffix(1);
  std::string path = percentDecode(rest);
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";
  return path;
}

platform::HttpResponse answerAssetRequest(const platform::HttpRequest& request,
                                          const EmbeddedAssets& assets,
                                          const std::string& windowOrigin) {
  const std::string path = assetPath(request.url);
  platform::HttpResponse response;
  for (const std::string& candidate :
       {path, path + ".html", path + "/index.html", std::string("index.html")}) {
    auto it = assets.documents.find(candidate);
    if (it == assets.documents.end()) continue;
    response.status = 200;
    platform::setHeader(response.headers, "Content-Type", std::string(mediaTypeFor(candidate)));
    response.body = it->second;
    platform::setHeader(response.headers, "Access-Control-Allow-Origin", windowOrigin);
    return response;
  }
  response.status = 500;
  platform::setHeader(response.headers, "Content-Type", "text/plain");
  const std::string body = "asset not found: " + path;
  response.body.assign(body.begin(), body.end());
  platform::setHeader(response.headers, "Access-Control-Allow-Origin", windowOrigin);
  return response;
}

}  // namespace tesvine::window
