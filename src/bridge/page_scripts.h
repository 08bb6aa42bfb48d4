#pragma once
// Renders the bridge scripts the host injects into every document.

#include <string>
#include <string_view>

#include "bridge/script_rendering.h"

namespace tesvine::bridge {

struct BridgeScriptOptions {
  std::string osName;          // "linux", "windows"
  std::string protocolScheme;  // "http" or "https"
  std::string invokeKey;
  bool freezePrototypes = false;
  std::string windowLabel;
  std::string webviewLabel;
};

std::string renderBootstrapScript();
std::string renderMessageSenderScript(const BridgeScriptOptions& options);
std::string renderMetadataScript(const BridgeScriptOptions& options);
std::string renderBundleScript(const BridgeScriptOptions& options);

}  // namespace tesvine::bridge
