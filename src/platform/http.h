#pragma once
// Plain request and answer records for the host's custom URL schemes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesvine::platform {

struct HttpHeader {
  std::string name;
  std::string value;
};

using HttpHeaders = std::vector<HttpHeader>;

// Case-insensitive lookup of the first header with that name.
const std::string* findHeader(const HttpHeaders& headers, std::string_view name);
// Replaces every header of that name (case-insensitively) with one header.
void setHeader(HttpHeaders& headers, std::string_view name, std::string value);

struct HttpRequest {
  std::string method;
  std::string url;  // as the engine reports it: the path may still be percent-encoded
  HttpHeaders headers;
  std::optional<std::vector<std::uint8_t>> body;  // absent when the engine gave none
  // The body was larger than the web view takes in; `body` is then absent.
  bool bodyTooLarge = false;
};

struct HttpResponse {
  int status = 200;
  HttpHeaders headers;
  std::vector<std::uint8_t> body;
};

// Answers one scheme request. Called exactly once, on the main thread.
using HttpResponder = std::function<void(HttpResponse)>;

}  // namespace tesvine::platform
