/*
 * Builds the browser's command line from a web view's settings and finds the locale name of the
 * user's interface language. Both results are plain strings, and a proxy that does not qualify is
 * left out without an error.
 */
#include "platform/windows/webview2/browser_arguments.h"

#include <windows.h>

#include "support/url.h"

namespace tesvine::platform::windows::webview2 {

std::string browserArguments(const std::optional<std::string>& additionalBrowserArgs,
                             const std::optional<std::string>& proxyUrl) {
  // Given arguments replace the defaults entirely, even when they are an empty string, and the
  // proxy is then ignored too.
  if (additionalBrowserArgs) return *additionalBrowserArgs;
  std::string arguments =
      "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection"
      " --autoplay-policy=no-user-gesture-required";
  if (proxyUrl) {
    if (auto url = Url::parse(*proxyUrl)) {
      const std::string scheme = url->scheme();
      const std::string host = url->hostname();
      std::string port = url->port();
      // Only http has a fallback port: host p without a port becomes p:80, while a socks5 proxy
      // without one is dropped.
      if (port.empty() && scheme == "http") port = "80";
      // Only a host and port go on: anything else would end the argument or start another.
      const bool plain = !host.empty() && host.find_first_of(" \t\"") == std::string::npos;
      if ((scheme == "http" || scheme == "socks5") && plain && !port.empty()) {
        arguments += " --proxy-server=" + scheme + "://" + host + ":" + port;
      }
    }
  }
  return arguments;
}

std::wstring userInterfaceLanguage() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const LCID language = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  if (LCIDToLocaleName(language, name, LOCALE_NAME_MAX_LENGTH, 0) <= 0) return {};
  return name;
}

}  // namespace tesvine::platform::windows::webview2
