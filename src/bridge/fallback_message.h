#pragma once
// The text a page posts when it cannot reach the "ipc" scheme: one call as a JSON object
// with the members cmd, callback, error, payload, options and the invoke-key field.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/http.h"
#include "support/result.h"

namespace tesvine::bridge {

struct FallbackMessage {
  std::string command;
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  nlohmann::json payload;         // required; null allowed
  platform::HttpHeaders headers;  // options.headers
  bool customProtocolIpcBlocked = false;
  std::string invokeKey;
  // The payload's own text within the text read, where the reader found it without reading
  // the whole text into a value; empty otherwise.
  std::string_view payloadText;
};

// The error is the message the page's console shows.
Result<FallbackMessage> parseFallbackMessage(std::string_view text);

// The same object without the invoke-key field, for a sender whose key travels beside the
// text; `invokeKey` stays empty.
Result<FallbackMessage> parseKeylessCallMessage(std::string_view text);

}  // namespace tesvine::bridge
