#pragma once
// Moves custom-scheme requests and answers between WebView2 and the seam's plain records.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/windows/webview2/sdk.h"

namespace tesvine::platform::windows::webview2 {

// Method, URL, headers and body; a body over `maxBodyBytes` (0: no limit) is not read and
// `bodyTooLarge` says so.
HttpRequest readResourceRequest(ICoreWebView2WebResourceRequest* request, std::size_t maxBodyBytes);

// The runtime's response object for `response`. Header lines that could end the header
// block early are left out.
ComPtr<ICoreWebView2WebResourceResponse> makeResourceResponse(ICoreWebView2Environment* environment,
                                                              const HttpResponse& response);

// The scheme a host-reached URL belongs to: "<scheme>://<name>.localhost/..." with the
// given protocol and one of `schemes` as <name>; absent for any other URL.
std::optional<std::string> schemeOfUrl(const std::string& url, const std::string& protocol,
                                       const std::vector<std::string>& schemes);

}  // namespace tesvine::platform::windows::webview2
