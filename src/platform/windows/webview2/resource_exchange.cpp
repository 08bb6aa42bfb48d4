/*
 * Translates between WebView2's request and response objects and the host's plain HTTP records,
 * and recognises which custom scheme a localhost-style URL stands for. Reading a request is
 * tolerant: a part that cannot be fetched is left empty or given a default. Building a response
 * filters the headers before joining them into the single text block the runtime takes, and yields
 * null if the runtime refuses.
 */
#include "platform/windows/webview2/resource_exchange.h"

#include <shlwapi.h>

#include <algorithm>
#include <string_view>

#include "platform/windows/webview2/utf16.h"
#include "support/url.h"

namespace tesvine::platform::windows::webview2 {
namespace {

// The length of 3 is given explicitly so that the NUL character is part of the search set; a view
// made from the literal alone would stop before it.
bool isSafeHeaderText(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Stops once the body is past `limit` (0: no limit), so a page cannot make the host hold
// more than that.
std::optional<std::vector<std::uint8_t>> readAll(IStream* stream, std::size_t limit) {
  std::vector<std::uint8_t> body;
  std::uint8_t chunk[16 * 1024];
  while (true) {
    ULONG read = 0;
    const HRESULT result = stream->Read(chunk, sizeof chunk, &read);
    if (FAILED(result)) break;
    // The subtraction gives the room left and cannot wrap below zero. With a limit of 20000 and
    // 16384 bytes held, 3616 remain, so a further read of 4000 gives up and returns nothing.
    if (limit != 0 && read > limit - std::min(limit, body.size())) return std::nullopt;
    body.insert(body.end(), chunk, chunk + read);
    // A stream may signal its end either with S_FALSE, possibly along with final bytes, or with a
    // successful read of zero, so the bytes are appended before this test.
    if (result == S_FALSE || read == 0) break;
  }
  return body;
}

void readHeaders(ICoreWebView2WebResourceRequest* request, HttpHeaders& headers) {
  ComPtr<ICoreWebView2HttpRequestHeaders> all;
  if (FAILED(request->get_Headers(&all)) || !all) return;
  ComPtr<ICoreWebView2HttpHeadersCollectionIterator> iterator;
  if (FAILED(all->GetIterator(&iterator)) || !iterator) return;
  BOOL more = FALSE;
  while (SUCCEEDED(iterator->get_HasCurrentHeader(&more)) && more) {
    LPWSTR name = nullptr;
    LPWSTR value = nullptr;
    if (SUCCEEDED(iterator->GetCurrentHeader(&name, &value))) {
      // Both strings belong to the caller once the call succeeds; takeCoTaskText converts and
      // frees them.
      headers.push_back({takeCoTaskText(name), takeCoTaskText(value)});
    }
    BOOL next = FALSE;
    // MoveNext reports through its flag whether another header exists, so a failure or a false
    // flag ends the walk.
    if (FAILED(iterator->MoveNext(&next)) || !next) break;
  }
}

}  // namespace

HttpRequest readResourceRequest(ICoreWebView2WebResourceRequest* request,
                                std::size_t maxBodyBytes) {
  HttpRequest result;
  LPWSTR text = nullptr;
  if (SUCCEEDED(request->get_Method(&text))) result.method = takeCoTaskText(text);
  if (result.method.empty()) result.method = "GET";
  text = nullptr;
  if (SUCCEEDED(request->get_Uri(&text))) result.url = takeCoTaskText(text);
  readHeaders(request, result.headers);
  ComPtr<IStream> content;
  if (SUCCEEDED(request->get_Content(&content)) && content) {
    result.body = readAll(content.Get(), maxBodyBytes);
    // An absent body means too large only here, where there was content to read; a request without
    // content leaves the flag untouched.
    result.bodyTooLarge = !result.body;
  }
  return result;
}

ComPtr<ICoreWebView2WebResourceResponse> makeResourceResponse(ICoreWebView2Environment* environment,
                                                              const HttpResponse& response) {
  ComPtr<IStream> content;
  if (!response.body.empty()) {
    const std::size_t size = std::min<std::size_t>(response.body.size(), UINT_MAX);
    // SHCreateMemStream copies the bytes and returns one reference, so the response body need not
    // outlive this call. An empty body leaves the stream null.
    content.Attach(SHCreateMemStream(response.body.data(), static_cast<UINT>(size)));
  }
  std::string headers;
  for (const HttpHeader& header : response.headers) {
    // A header is dropped whole rather than repaired. A colon in the name would move the point
    // where the name ends, and a line break in either part would begin a new header.
    if (header.name.empty() || !isSafeHeaderText(header.name) || !isSafeHeaderText(header.value) ||
        header.name.find(':') != std::string::npos) {
      continue;
    }
    if (!headers.empty()) headers += "\r\n";
    headers += header.name + ": " + header.value;
  }
  // A status outside 100 to 999, such as 0, is answered as 500.
  const int status = response.status >= 100 && response.status <= 999 ? response.status : 500;
  ComPtr<ICoreWebView2WebResourceResponse> result;
  if (FAILED(environment->CreateWebResourceResponse(content.Get(), status, L"",
                                                    toUtf16(headers).c_str(), &result))) {
    return nullptr;
  }
  return result;
}

std::optional<std::string> schemeOfUrl(const std::string& url, const std::string& protocol,
                                       const std::vector<std::string>& schemes) {
  auto parsed = Url::parse(url);
  if (!parsed || parsed->scheme() != protocol) return std::nullopt;
  const std::string host = parsed->hostname();
  constexpr std::string_view suffix = ".localhost";
  // For the host "app.localhost", 13 characters less the 10 of the suffix leave "app". The size
  // test rejects a bare ".localhost", which would leave no name.
  if (host.size() <= suffix.size() || !host.ends_with(suffix)) return std::nullopt;
  const std::string name = host.substr(0, host.size() - suffix.size());
  for (const std::string& scheme : schemes) {
    // Host names compare without case; the parser has lowered this one already.
    std::string lowered = scheme;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The scheme is returned in the spelling of the list, not the lowered form, so the caller can
    // look it up as registered.
    if (lowered == name) return scheme;
  }
  return std::nullopt;
}

}  // namespace tesvine::platform::windows::webview2
