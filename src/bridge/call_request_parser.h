#pragma once
// Turns one request of the "ipc" scheme into a call request.

#include "bridge/call_request.h"
#include "platform/http.h"
#include "support/result.h"

namespace tesvine::bridge {

// Checks the request in a fixed order and stops at the first failure, whose message is
// the text the page receives.
Result<CallRequest> parseCallRequest(platform::HttpRequest request);

}  // namespace tesvine::bridge
