#pragma once
// One call on its way from an endpoint to the dispatcher.

#include <cstdint>
#include <functional>
#include <memory>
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
  std::string originUrl;  // decides the caller's origin class
  // originUrl parsed, when the endpoint had it parsed anyway (shared with what the host
  // keeps for the shown document when the text is that document's origin)
  std::shared_ptr<const Url> origin;
  bridge::CallBody body;
  platform::HttpHeaders headers;
  std::string invokeKey;
  bridge::BodyText bodyText{};  // the text `body` was read from
};

// How an endpoint delivers the answer of one call. Runs at most once, on the main thread.
using AnswerSink = std::function<void(bridge::CallAnswer)>;

}  // namespace tesvine::bridge
