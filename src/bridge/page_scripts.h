#pragma once
// Renders the scripts the host injects into every document. Values are embedded as
// JSON.parse('<json>') expressions so that no value can break out of its literal.

#include <string>
#include <string_view>

#include "commands/command_group.h"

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

// The command groups' own scripts.
std::string renderPathGroupScript(const commands::ScriptEnvironment& environment);
std::string renderEventGroupScript(const commands::ScriptEnvironment& environment);
std::string renderWindowGroupScript(const commands::ScriptEnvironment& environment);

// JSON.parse('<json text>'), with every backslash and single quote escaped and every line
// terminator written as an escape, so no value can end the literal early.
std::string jsonParseExpression(std::string_view jsonText);

}  // namespace tesvine::bridge
