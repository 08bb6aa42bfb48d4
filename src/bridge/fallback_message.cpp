/*
 * Turns the text of one posted call into a FallbackMessage, with or without the invoke-key field.
 * parseCall first tries readScannedCall, which reads only the payload into a JSON value; when that
 * gives nothing, the whole text is parsed and its members are checked one after another. The first
 * failing check decides the error, so the scanned path reports none itself. Both public functions
 * share this path and differ only in whether the key is asked for.
 */
#include "bridge/fallback_message.h"

#include "bridge/call_message_scan.h"
#include "bridge/json_conversion.h"
#include "bridge/json_text.h"
#include "context/page_contract.h"

namespace tesvine::bridge {
namespace {

// The pointer reaches into `object`, so it holds only while that object lives and stays unchanged.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// An absent member and a null one fail differently: without "cmd" the error is "missing field
// `cmd`", while `"cmd":null` reaches the conversion and gives "invalid type: null, expected a
// string".
template <typename T>
Result<T> requiredMember(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* value = member(object, key);
  if (!value) return Error{"missing field `" + std::string(key) + "`"};
  return convertJson<T>(*value);
}

Result<platform::HttpHeaders> readHeaders(const nlohmann::json* value) {
  platform::HttpHeaders headers;
  if (!value || value->is_null()) return headers;
  if (!value->is_object()) return Error{invalidTypeMessage(*value, "a map")};
  for (const auto& [name, text] : value->items()) {
    auto converted = convertJson<std::string>(text);
    if (!converted) return Error{converted.error()};
    headers.push_back({name, std::move(converted).value()});
  }
  return headers;
}

Status readOptions(const nlohmann::json* options, FallbackMessage& message) {
  if (!options || options->is_null()) return okStatus();
  if (!options->is_object()) return Error{invalidTypeMessage(*options, "struct options")};
  auto headers = readHeaders(member(*options, "headers"));
  if (!headers) return Error{headers.error()};
  message.headers = std::move(headers).value();
  // A null flag counts as an absent one and leaves the default, false; any other non-boolean fails
  // the whole call.
  if (const nlohmann::json* blocked = member(*options, "customProtocolIpcBlocked");
      blocked && !blocked->is_null()) {
    auto flag = convertJson<bool>(*blocked);
    if (!flag) return Error{flag.error()};
    message.customProtocolIpcBlocked = *flag;
  }
  return okStatus();
}

// The call as the scan found it, with its payload read; nothing when the payload is no JSON
// the reader takes, whose message must name its place in the whole text.
std::optional<FallbackMessage> readScannedCall(std::string_view text, bool withKey) {
  if (nestsTooDeep(text)) return std::nullopt;
  const auto scanned = scanPlainCall(text, withKey ? contract::kInvokeKeyField : "");
  if (!scanned) return std::nullopt;
  auto payload = parseBoundedPageJson(scanned->payload);
  if (!payload) return std::nullopt;
  FallbackMessage message;
  message.command = std::string(scanned->command);
  message.callback = scanned->callback;
  message.error = scanned->error;
  message.payload = std::move(payload).value();
  message.invokeKey = std::string(scanned->invokeKey);
  // A view into `text`, not a copy: the caller must keep that text alive for as long as it uses
  // payloadText.
  message.payloadText = scanned->payload;
  return message;
}

Result<FallbackMessage> parseCall(std::string_view text, bool withKey) {
  if (auto scanned = readScannedCall(text, withKey)) return std::move(*scanned);
  auto parsed = parsePageJson(text);
  if (!parsed) return Error{parsed.error()};
  const nlohmann::json& object = *parsed;
  if (!object.is_object()) return Error{invalidTypeMessage(object, "struct message")};

  FallbackMessage message;
  auto command = requiredMember<std::string>(object, "cmd");
  if (!command) return Error{command.error()};
  message.command = std::move(command).value();
  // The conversion also checks the range: 4294967296 gives "invalid value: integer `4294967296`,
  // expected u32".
  auto callback = requiredMember<std::uint32_t>(object, "callback");
  if (!callback) return Error{callback.error()};
  message.callback = *callback;
  auto error = requiredMember<std::uint32_t>(object, "error");
  if (!error) return Error{error.error()};
  message.error = *error;
  // Moved, not copied: a payload can be most of the text.
  const auto payload = parsed->find("payload");
  if (payload == parsed->end()) return Error{"missing field `payload`"};
  // Leaves null in the member's place. `object` refers to the same value, so the options and key
  // can still be looked up in it below.
  message.payload = std::move(*payload);
  if (auto options = readOptions(member(object, "options"), message); !options) {
    return Error{options.error()};
  }
  // Returns before the key is looked up, so a keyless call that does carry the field is neither
  // refused nor has it copied.
  if (!withKey) return message;
  auto key = requiredMember<std::string>(object, contract::kInvokeKeyField);
  if (!key) return Error{key.error()};
  message.invokeKey = std::move(key).value();
  return message;
}

}  // namespace

Result<FallbackMessage> parseFallbackMessage(std::string_view text) {
  return parseCall(text, true);
}

Result<FallbackMessage> parseKeylessCallMessage(std::string_view text) {
  return parseCall(text, false);
}

}  // namespace tesvine::bridge
