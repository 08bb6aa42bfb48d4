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

// The engine on Linux does not tell which frame posted a message, so its message handler is
// registered only in this script world, and only the top document gets a script there: page
// script (in the main world) and child frames cannot post at all, and every posted text comes
// from the top document.
inline constexpr std::string_view kBridgeWorld = "tesvine-bridge";
inline constexpr std::string_view kMessageHandler = "ipc";
// The handler in the same world whose messages carry calls that the host answers with a
// reply: the fast way for a call on this engine, with no script evaluated for its answer.
inline constexpr std::string_view kReplyHandler = "ipcReply";
// Where the engine carries calls straight from the page world to the host: the name under
// which the top document's page world finds the sending function at document start. The
// message sender takes it and removes it before any page script runs.
inline constexpr std::string_view kDirectCallFunction = "__TESVINE_DIRECT_CALL__";

// The page world's message primitive `window.ipc` for such a backend: hands each text to the
// bridge world. Inject it into the top frame before every other script.
std::string renderMessageRelayScript();
// The bridge world's script: adds the invoke key to each handed-over text and posts it to
// the handler kMessageHandler; carries the message sender's calls to kReplyHandler and their
// replies back. Inject it into kBridgeWorld of the top frame only, at
// document start.
std::string renderIsolatedRelayScript(const BridgeScriptOptions& options);

}  // namespace tesvine::bridge
