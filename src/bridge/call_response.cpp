/*
 * Builds the HTTP responses a page can get. Each builder starts from crossOrigin, which sets the
 * shared headers, then adds its own headers and body.
 */
#include "bridge/call_response.h"

#include <string>

#include "context/page_contract.h"

namespace tesvine::bridge {
namespace {

// Every answer has these two headers and at most two more.
platform::HttpResponse crossOrigin(int status) {
  platform::HttpResponse response;
  response.status = status;
  // Room for the two shared headers plus the two that callAnswerResponse adds, so the list does
  // not grow.
  response.headers.reserve(4);
  response.headers.push_back({"Access-Control-Allow-Origin", "*"});
  // Without this header a browser hides the answer-status header from a script of another origin,
  // which then could not tell an error from a result.
  response.headers.push_back(
      {"Access-Control-Expose-Headers", std::string(contract::kAnswerStatusHeader)});
  return response;
}

}  // namespace

platform::HttpResponse preflightResponse() {
  platform::HttpResponse response = crossOrigin(200);
  response.headers.push_back({"Access-Control-Allow-Headers", "*"});
  return response;
}

platform::HttpResponse plainTextResponse(int status, std::string_view text) {
  platform::HttpResponse response = crossOrigin(status);
  response.headers.push_back({"Content-Type", "text/plain"});
  response.body.assign(text.begin(), text.end());
  return response;
}

platform::HttpResponse callAnswerResponse(bridge::CallAnswer answer) {
  // A failed command also gets status 200; success or failure travels only in the answer-status
  // header added below.
  platform::HttpResponse response = crossOrigin(200);
  // The held type alone picks the content type, so an error value goes out as JSON too.
  if (auto* text = std::get_if<std::string>(&answer.body)) {
    response.headers.push_back({"Content-Type", "application/json"});
    response.body.assign(text->begin(), text->end());
  } else {
    response.headers.push_back({"Content-Type", "application/octet-stream"});
    response.body = std::move(std::get<bridge::Bytes>(answer.body));
  }
  response.headers.push_back(
      {std::string(contract::kAnswerStatusHeader), answer.ok ? "ok" : "error"});
  return response;
}

std::string bodyTooLargeMessage() {
  return "the call body is larger than the limit of " +
         std::to_string(contract::kMaxIncomingBytes) + " bytes";
}

}  // namespace tesvine::bridge
