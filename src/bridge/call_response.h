#pragma once
// The HTTP answers of the "ipc" scheme. Every one of them may be read across origins.

#include <string_view>

#include "bridge/command_group.h"
#include "platform/http.h"

namespace tesvine::bridge {

// The answer to a preflight (OPTIONS) request.
platform::HttpResponse preflightResponse();

// A failure before dispatch: `status` with a "text/plain" body.
platform::HttpResponse plainTextResponse(int status, std::string_view text);
// The text of the answer to a call whose body is over the limit on incoming bytes.
std::string bodyTooLargeMessage();

// A call's answer: 200, a JSON or raw body and the answer-status header.
platform::HttpResponse callAnswerResponse(bridge::CallAnswer answer);

}  // namespace tesvine::bridge
