#pragma once
// The seam through which the binding reaches WebView2: the two entry points of the loader.
// The shipped executable uses the loader DLL beside it; tests hand in a recording runtime.

#include <memory>
#include <string>

#include "platform/windows/webview2/sdk.h"

namespace tesvine::platform::windows::webview2 {

class WebView2Runtime {
 public:
  virtual ~WebView2Runtime() = default;

  // The installed runtime's version, found with no browser folder (so the loader consults
  // its own environment variables and the installed runtimes). A failure means none.
  virtual HRESULT availableBrowserVersion(std::wstring& version) = 0;
  // Starts creating an environment with no browser folder; `completed` runs later on this
  // thread, from the message loop.
  virtual HRESULT createEnvironment(
      const wchar_t* userDataFolder, ICoreWebView2EnvironmentOptions* options,
      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed) = 0;
};

// The runtime reached through WebView2Loader.dll in the executable's own folder (and no
// other, so a planted copy elsewhere on the search path is never loaded). Without the DLL
// every call fails, which start-up reports as a missing runtime.
std::unique_ptr<WebView2Runtime> installedRuntime();

// Whether a runtime can be used: start-up asks once and keeps the answer.
bool runtimeAvailable(WebView2Runtime& runtime);

}  // namespace tesvine::platform::windows::webview2
