#pragma once
// Every call passes here on its way from an endpoint to a command group: the origin is
// classified, the invoke key checked, the permission set asked, and the call handed to its
// group or answered with a refusal.

#include <string>

#include "bridge/call_request.h"

namespace tesvine {
class AppCore;
}

namespace tesvine::bridge {

// Runs on the main thread. `answer` runs exactly once, on the main thread, possibly later
// (a command may finish on a worker), except for a call with a wrong invoke key, which is
// dropped without an answer.
void dispatchCall(AppCore& core, const std::string& webviewLabel, CallRequest request,
                  AnswerSink answer);

}  // namespace tesvine::bridge
