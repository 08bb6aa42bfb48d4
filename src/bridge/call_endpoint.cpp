/*
 * Takes one HTTP request carrying a bridge call through a chain of checks, parses it and passes it
 * to dispatchCall. A request that fails a check is answered at once and never dispatched.
 */
#include "bridge/call_request_parser.h"
#include "bridge/call_response.h"
#include "bridge/dispatcher.h"
#include "bridge/endpoints.h"
#include "host/app_core.h"

namespace tesvine::bridge {

void serveCallEndpoint(AppCore& core, const std::string& webviewLabel,
                       platform::HttpRequest request, platform::HttpResponder respond) {
  if (request.method == "OPTIONS") return respond(preflightResponse());
  if (request.method != "POST") {
    return respond(plainTextResponse(405, "only POST and OPTIONS are allowed"));
  }
  if (!core.webviewWindowLabel(webviewLabel)) {
    return respond(plainTextResponse(500, "failed to acquire webview reference"));
  }
  // Tested before parsing, so an oversized body gets 413 and not the 500 of a parse error.
  if (request.bodyTooLarge) return respond(plainTextResponse(413, bodyTooLargeMessage()));
  auto call = parseCallRequest(std::move(request));
  if (!call) return respond(plainTextResponse(500, call.error()));
  // The callback owns respond, so the answer can be given after this function has returned.
  dispatchCall(core, webviewLabel, std::move(call).value(),
               [respond = std::move(respond)](bridge::CallAnswer answer) {
                 respond(callAnswerResponse(std::move(answer)));
               });
}

}  // namespace tesvine::bridge
