#include "bridge/page_scripts.h"

#include <array>
#include <nlohmann/json.hpp>

#include "page_scripts_data.h"

namespace tesvine::bridge {
namespace {

template <std::size_t N>
std::string_view scriptText(const std::array<unsigned char, N>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Labels and names may come from page input; bytes that are not UTF-8 must not make the
// rendering throw, so they become U+FFFD.
std::string jsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string parsedValue(const nlohmann::json& value) {
  return jsonParseExpression(jsonText(value));
}

struct Substitution {
  std::string_view placeholder;
  std::string value;
};

// The event type by which the page world's primitive hands a text to the bridge world.
constexpr std::string_view kRelayEvent = "tesvine-ipc-relay";

std::string render(std::string_view text, std::initializer_list<Substitution> substitutions) {
  std::string out(text);
  for (const auto& [placeholder, value] : substitutions) {
    for (auto at = out.find(placeholder); at != std::string::npos;
         at = out.find(placeholder, at + value.size())) {
      out.replace(at, placeholder.size(), value);
    }
  }
  return out;
}

}  // namespace

std::string jsonParseExpression(std::string_view jsonText) {
  std::string literal;
  literal.reserve(jsonText.size() + 16);
  for (std::size_t i = 0; i < jsonText.size(); ++i) {
    const char c = jsonText[i];
    switch (c) {
      case '\\':
      case '\'':
        literal += '\\';
        literal += c;
        break;
      // Line terminators would end the single-quoted literal.
      case '\n':
        literal += "\\n";
        break;
      case '\r':
        literal += "\\r";
        break;
      default:
        // U+2028 and U+2029 (E2 80 A8, E2 80 A9) end a literal in older engines.
        if (c == '\xE2' && i + 2 < jsonText.size() && jsonText[i + 1] == '\x80' &&
            (jsonText[i + 2] == '\xA8' || jsonText[i + 2] == '\xA9')) {
          literal += jsonText[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          literal += c;
        }
    }
  }
  return "JSON.parse('" + literal + "')";
}

std::string renderBootstrapScript() {
  return std::string(scriptText(embedded::script_bootstrap));
}

std::string renderMessageSenderScript(const BridgeScriptOptions& options) {
  const bool relayed = options.osName == "linux";
  return render(scriptText(embedded::script_message_sender),
                {{"__RENDER_invoke_key__", parsedValue(options.invokeKey)},
                 {"__RENDER_key_in_posted_text__", relayed ? "false" : "true"}});
}

std::string renderMessageRelayScript() {
  return render(scriptText(embedded::script_message_relay),
                {{"__RENDER_relay_event__", parsedValue(kRelayEvent)}});
}

std::string renderIsolatedRelayScript(const BridgeScriptOptions& options) {
  return render(scriptText(embedded::script_isolated_relay),
                {{"__RENDER_invoke_key__", parsedValue(options.invokeKey)},
                 {"__RENDER_relay_event__", parsedValue(kRelayEvent)},
                 {"__RENDER_message_handler__", parsedValue(kMessageHandler)}});
}

std::string renderMetadataScript(const BridgeScriptOptions& options) {
  return render(scriptText(embedded::script_metadata),
                {{"__RENDER_window_label__", jsonText(options.windowLabel)},
                 {"__RENDER_webview_label__", jsonText(options.webviewLabel)}});
}

std::string renderBundleScript(const BridgeScriptOptions& options) {
  return render(scriptText(embedded::script_bundle),
                {{"__RENDER_freeze_prototype__",
                  options.freezePrototypes ? "Object.freeze(Object.prototype)" : ""},
                 {"__RENDER_os_name__", parsedValue(options.osName)},
                 {"__RENDER_protocol_scheme__", parsedValue(options.protocolScheme)},
                 {"__RENDER_pattern__", parsedValue({{"pattern", "brownfield"}})}});
}

std::string renderPathGroupScript(const commands::ScriptEnvironment& environment) {
  const bool windows = environment.osName == "windows";
  return render(scriptText(embedded::script_path_group),
                {{"__RENDER_sep__", parsedValue(windows ? "\\" : "/")},
                 {"__RENDER_delimiter__", parsedValue(windows ? ";" : ":")}});
}

std::string renderEventGroupScript(const commands::ScriptEnvironment&) {
  return std::string(scriptText(embedded::script_event_group));
}

std::string renderWindowGroupScript(const commands::ScriptEnvironment& environment) {
  return render(scriptText(embedded::script_window_group),
                {{"__RENDER_os_name__", parsedValue(environment.osName)}});
}

}  // namespace tesvine::bridge
