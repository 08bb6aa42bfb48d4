/*
 * Builds a call from an HTTP request: the command comes from the URL path, the invoke key, origin
 * and callback numbers from headers, and the arguments from the body, read according to its media
 * type. Each step returns a value or an error text, and parseCallRequest returns at the first
 * error. The request is taken by value so that its body and headers can be moved into the call
 * instead of copied.
 */
#include "bridge/call_request_parser.h"

#include <memory>
#include <string_view>

#include "bridge/header_value.h"
#include "bridge/json_text.h"
#include "bridge/media_type.h"
#include "context/page_contract.h"
#include "support/url.h"
#include "support/utf8.h"

namespace tesvine::bridge {
namespace {

constexpr std::string_view kOctetStream = "application/octet-stream";
constexpr std::string_view kJson = "application/json";

// The path of the request URL, from its first "/" after the authority up to a query or
// fragment. Kept as sent: decoding happens once, afterwards.
std::string_view rawPath(std::string_view url) {
  const std::size_t scheme = url.find("://");
  const std::size_t authority = scheme == std::string_view::npos ? 0 : scheme + 3;
  const std::size_t slash = url.find('/', authority);
  if (slash == std::string_view::npos) return {};
  const std::string_view path = url.substr(slash);
  return path.substr(0, path.find_first_of("?#"));
}

// The path is cut out before decoding, so an encoded "?" or "/" stays part of the name:
// "/plugin%3Asoak%7Cjson" becomes "plugin:soak|json". UTF-8 is repaired last because decoding can
// itself produce invalid bytes.
std::string commandFromUrl(std::string_view url) {
  std::string_view path = rawPath(url);
  if (!path.empty()) path.remove_prefix(1);
  return repairUtf8(percentDecode(path));
}

std::string word(std::string_view text) {
  return std::string(text);
}

// A header that must be present and visible ASCII.
Result<std::string> textHeader(const platform::HttpHeaders& headers, std::string_view name,
                               std::string_view notText) {
  // An absent header and one that is not visible ASCII give different messages; the caller
  // supplies the second.
  const std::string* value = platform::findHeader(headers, name);
  if (!value) return Error{"missing " + word(name) + " header"};
  if (!isVisibleAscii(*value)) return Error{word(notText)};
  return *value;
}

Result<std::uint32_t> callbackHeader(const platform::HttpHeaders& headers, std::string_view name,
                                     std::string_view role) {
  const std::string prefix = word(contract::kBridgeWord) + " " + word(role) + " header value";
  auto text = textHeader(headers, name, prefix + " must be a string");
  if (!text) return Error{text.error()};
  auto number = parseDecimalU32(*text);
  if (!number) return Error{prefix + " must be a numeric string"};
  return *number;
}

Status readBody(const MediaType& media, const std::string& contentType,
                std::optional<std::vector<std::uint8_t>> body, CallRequest& call) {
  const std::string essence = media.essence();
  if (essence == kOctetStream) {
    // A request without a body counts as zero bytes, not as a failure.
    call.body = std::move(body).value_or(bridge::Bytes{});
    return okStatus();
  }
  if (essence == kJson) {
    // No body reads as an empty object, so a command that needs an argument reports the missing
    // key rather than a JSON syntax error.
    if (!body || body->empty()) {
      call.body = nlohmann::json::object();
      return okStatus();
    }
    // The text stays with the call, for values the host passes on as the page wrote them.
    auto kept = std::make_shared<const std::vector<std::uint8_t>>(std::move(*body));
    // The view points into the vector's heap storage. Moving the shared pointer into bodyText
    // below does not move those bytes, so the view stays valid as long as the owner lives.
    const std::string_view text(reinterpret_cast<const char*>(kept->data()), kept->size());
    auto parsed = parsePageJson(text);
    if (!parsed) return Error{parsed.error()};
    call.body = std::move(parsed).value();
    call.bodyText = {.owner = std::move(kept), .text = text, .member = {}};
    return okStatus();
  }
  return Error{"content type " + contentType + " is not implemented"};
}

}  // namespace

Result<CallRequest> parseCallRequest(platform::HttpRequest request) {
  CallRequest call;
  call.command = commandFromUrl(request.url);

  const std::string* contentHeader = platform::findHeader(request.headers, "Content-Type");
  // A missing or unreadable Content-Type falls back to raw bytes; only a readable one that does
  // not parse is refused below.
  const std::string contentType =
      contentHeader && isVisibleAscii(*contentHeader) ? *contentHeader : word(kOctetStream);
  const auto media = parseMediaType(contentType);
  if (!media) return Error{"unknown content type"};

  auto key = textHeader(request.headers, contract::kInvokeKeyHeader,
                        word(contract::kBridgeWord) + " invoke key header value must be a string");
  if (!key) return Error{key.error()};
  call.invokeKey = std::move(key).value();

  auto origin = textHeader(request.headers, "Origin", "Origin header value must be a string");
  if (!origin) return Error{origin.error()};
  auto parsedOrigin = Url::parse(*origin);
  if (!parsedOrigin) return Error{"Origin header is not a valid URL"};
  call.origin = std::make_shared<const Url>(std::move(*parsedOrigin));
  call.originUrl = std::move(origin).value();

  auto callback = callbackHeader(request.headers, contract::kCallbackHeader, "callback");
  if (!callback) return Error{callback.error()};
  call.callback = *callback;
  auto error = callbackHeader(request.headers, contract::kErrorHeader, "error");
  if (!error) return Error{error.error()};
  call.error = *error;

  // Read after all the header checks, so a request with a bad header never costs a JSON parse.
  if (Status body = readBody(*media, contentType, std::move(request.body), call); !body) {
    return Error{body.error()};
  }
  // Moved last, because the lookups above return pointers into these headers.
  call.headers = std::move(request.headers);
  return call;
}

}  // namespace tesvine::bridge
