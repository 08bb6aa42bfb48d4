// Placeholder until the page scripts land: every script renders empty.
#include "bridge/page_scripts.h"

namespace tesvine::bridge {

std::string renderBootstrapScript() { return {}; }
std::string renderMessageSenderScript(const BridgeScriptOptions&) { return {}; }
std::string renderMetadataScript(const BridgeScriptOptions&) { return {}; }
std::string renderBundleScript(const BridgeScriptOptions&) { return {}; }
std::string renderPathGroupScript(const commands::ScriptEnvironment&) { return {}; }
std::string renderEventGroupScript(const commands::ScriptEnvironment&) { return {}; }
std::string renderWindowGroupScript(const commands::ScriptEnvironment&) { return {}; }
std::string jsonParseExpression(std::string_view) { return {}; }

}  // namespace tesvine::bridge
