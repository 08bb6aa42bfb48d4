#pragma once
// The options an environment is created with. The SDK's own helper class needs a template
// library the cross compiler lacks, so this is a plain implementation of the interface.

#include <string>

#include "platform/windows/webview2/sdk.h"

namespace tesvine::platform::windows::webview2 {

struct EnvironmentSettings {
  std::wstring browserArguments;
  std::wstring language;
};

// The target version is the one the SDK's headers were made for.
ComPtr<ICoreWebView2EnvironmentOptions> makeEnvironmentOptions(EnvironmentSettings settings);

}  // namespace tesvine::platform::windows::webview2
