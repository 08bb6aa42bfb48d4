#include "bridge/page_scripts.h"

#include "bridge/script_rendering.h"
#include "page_scripts_data.h"

namespace tesvine::bridge {
std::string renderBootstrapScript() {
  return std::string(scriptText(embedded::script_bootstrap));
}

std::string renderMessageSenderScript(const BridgeScriptOptions& options) {
  return renderTemplate(scriptText(embedded::script_message_sender),
                        {{"__RENDER_invoke_key__", parsedValue(options.invokeKey)}});
}

std::string renderMetadataScript(const BridgeScriptOptions& options) {
  return renderTemplate(scriptText(embedded::script_metadata),
                        {{"__RENDER_window_label__", jsonText(options.windowLabel)},
                         {"__RENDER_webview_label__", jsonText(options.webviewLabel)}});
}

std::string renderBundleScript(const BridgeScriptOptions& options) {
  return renderTemplate(scriptText(embedded::script_bundle),
                        {{"__RENDER_freeze_prototype__",
                          options.freezePrototypes ? "Object.freeze(Object.prototype)" : ""},
                         {"__RENDER_os_name__", parsedValue(options.osName)},
                         {"__RENDER_protocol_scheme__", parsedValue(options.protocolScheme)},
                         {"__RENDER_pattern__", parsedValue({{"pattern", "brownfield"}})}});
}

}  // namespace tesvine::bridge
