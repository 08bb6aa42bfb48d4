#pragma once
// What the environment of a profile folder is created with, from a web view's settings.

#include <optional>
#include <string>

namespace tesvine::platform::windows::webview2 {

// The record's own arguments when it gives them; otherwise the host's fixed ones, media
// autoplay without a gesture, and the proxy when `proxyUrl` names an http or socks5 one.
std::string browserArguments(const std::optional<std::string>& additionalBrowserArgs,
                             const std::optional<std::string>& proxyUrl);

// The locale name of the user's default user-interface language; empty when Windows gives
// none.
std::wstring userInterfaceLanguage();

}  // namespace tesvine::platform::windows::webview2
