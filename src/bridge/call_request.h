#pragma once
// One call on its way from an endpoint to the dispatcher.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "bridge/command_group.h"
#include "platform/http.h"
#include "support/url.h"

namespace tesvine::bridge {

struct CallRequest {
  std::string command;  // the full name, e.g. "plugin:window|set_title"
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  std::string originUrl;      // decides the caller's origin class
  std::optional<Url> origin;  // originUrl parsed, when the endpoint had to parse it anyway
  bridge::CallBody body;
  platform::HttpHeaders headers;
  std::string invokeKey;
  bridge::BodyText bodyText{};  // the text `body` was read from
};

// How an endpoint delivers the answer of one call. Runs at most once, on the main thread.
using AnswerSink = std::function<void(bridge::CallAnswer)>;

}  // namespace tesvine::bridge
