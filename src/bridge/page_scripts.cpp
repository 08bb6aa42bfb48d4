/*
 * Produces the scripts of the bridge by filling `__RENDER_…__` placeholders in embedded script
 * texts. Each function renders one script and keeps no state, but the scripts depend on one
 * another through the event names below: the one that sends and the one that listens must be
 * rendered with the same constant. The options supply what varies, such as the invoke key, the
 * labels and the system name.
 */
#include "bridge/page_scripts.h"

#include "bridge/script_rendering.h"
#include "context/page_contract.h"
#include "page_scripts_data.h"

namespace tesvine::bridge {
namespace {

// The event type by which the page world's primitive hands a text to the bridge world.
constexpr std::string_view kRelayEvent = "tesvine-ipc-relay";
// The events by which the message sender hands a call to the bridge world, and by which that
// world hands the call's reply back.
constexpr std::string_view kCallEvent = "tesvine-ipc-call";
// The call and answer events are always given to the isolated relay, but to the message sender
// only on Linux.
constexpr std::string_view kAnswerEvent = "tesvine-ipc-answer";

}  // namespace

// Returned as embedded, with no placeholder filled in.
std::string renderBootstrapScript() {
  return std::string(scriptText(embedded::script_bootstrap));
}

// On Linux the sender gets the reply event names and the posted text is marked as carrying no key;
// elsewhere the reply events are the script literal null and the text carries the key.
std::string renderMessageSenderScript(const BridgeScriptOptions& options) {
  // Where the bridge world adds the key, the page world's text goes without it.
  const bool relayed = options.osName == "linux";
  // Inserted as script source, so the fallback is the bare word null, as are true and false below,
  // not quoted strings.
  const std::string replyEvents = relayed
                                      ? parsedValue({{"call", std::string(kCallEvent)},
                                                     {"answer", std::string(kAnswerEvent)},
                                                     {"direct", std::string(kDirectCallFunction)}})
                                      : "null";
  return renderTemplate(
      scriptText(embedded::script_message_sender),
      {{"__RENDER_invoke_key__", parsedValue(options.invokeKey)},
       {"__RENDER_key_in_posted_text__", relayed ? "false" : "true"},
       {"__RENDER_reply_events__", replyEvents},
       {"__RENDER_channel_fetch_command__", parsedValue(contract::kChannelFetchCommand)},
       {"__RENDER_max_posted_bytes__", parsedValue(contract::kMaxIncomingBytes)}});
}

// Takes no options: this script is given the relay event name and nothing else, in particular not
// the invoke key.
std::string renderMessageRelayScript() {
  return renderTemplate(scriptText(embedded::script_message_relay),
                        {{"__RENDER_relay_event__", parsedValue(kRelayEvent)}});
}

// The listening side of the relay, and the one of the two relay scripts that receives the invoke
// key. A handler or event name changed here must change for its counterpart as well.
std::string renderIsolatedRelayScript(const BridgeScriptOptions& options) {
  return renderTemplate(scriptText(embedded::script_isolated_relay),
                        {{"__RENDER_invoke_key__", parsedValue(options.invokeKey)},
                         {"__RENDER_relay_event__", parsedValue(kRelayEvent)},
                         {"__RENDER_message_handler__", parsedValue(kMessageHandler)},
                         {"__RENDER_reply_handler__", parsedValue(kReplyHandler)},
                         {"__RENDER_call_event__", parsedValue(kCallEvent)},
                         {"__RENDER_answer_event__", parsedValue(kAnswerEvent)}});
}

// Tells the page which window and web view it runs in; the two labels are separate values.
std::string renderMetadataScript(const BridgeScriptOptions& options) {
  return renderTemplate(scriptText(embedded::script_metadata),
                        {{"__RENDER_window_label__", jsonText(options.windowLabel)},
                         {"__RENDER_webview_label__", jsonText(options.webviewLabel)}});
}

// Without `freezePrototypes` the placeholder becomes empty text, so no freeze statement is left in
// the script. The pattern is fixed and does not come from the options.
std::string renderBundleScript(const BridgeScriptOptions& options) {
  return renderTemplate(scriptText(embedded::script_bundle),
                        {{"__RENDER_freeze_prototype__",
                          options.freezePrototypes ? "Object.freeze(Object.prototype)" : ""},
                         {"__RENDER_os_name__", parsedValue(options.osName)},
                         {"__RENDER_protocol_scheme__", parsedValue(options.protocolScheme)},
                         {"__RENDER_pattern__", parsedValue({{"pattern", "brownfield"}})}});
}

}  // namespace tesvine::bridge
