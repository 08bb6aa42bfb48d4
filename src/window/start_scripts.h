#pragma once
// The scripts every document of a web view receives before its own, in order: bootstrap,
// message sender, metadata, bundle, the command groups' scripts in registration order, the
// global-interface scripts when published, then the web view's own scripts. The backend
// puts its message primitive in front of them.

#include <string>
#include <vector>

#include "platform/native_web_view.h"

namespace tesvine {
class AppCore;
}

namespace tesvine::window {

struct StartScriptRequest {
  std::string windowLabel;
  std::string webviewLabel;
  bool useHttpsScheme = false;
  std::vector<std::string> webviewScripts;  // given to this one web view
};

// Empty texts are left out. In the scheme-localhost form every script is limited to the top
// document: the engine there cannot tell which document posted a message, so no child frame
// may hold the bridge. The other form marks the bridge scripts only.
std::vector<platform::StartScript> assembleStartScripts(AppCore& core,
                                                        const StartScriptRequest& request);

// The message handler's own script world, for a backend whose engine does not tell which
// frame posted a message. Only its world script holds the invoke key.
platform::MessageRelay assembleMessageRelay(AppCore& core, const StartScriptRequest& request);

}  // namespace tesvine::window
