// One request of the call scheme built from arbitrary bytes: the method on the first line,
// the URL on the second, "Name: value" header lines up to an empty line, then the body.
// The first byte chooses whether the body is absent or was too large.
#include <string>

#include "bridge/call_request_parser.h"
#include "fuzz_input.h"

namespace {

std::string_view nextLine(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string_view line = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  std::string_view input = tesvine::fuzz::text(data + 1, size - 1);
  tesvine::platform::HttpRequest request;
  request.method = std::string(nextLine(input));
  request.url = std::string(nextLine(input));
  while (!input.empty()) {
    const std::string_view line = nextLine(input);
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    std::string_view value = colon == std::string_view::npos ? "" : line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    request.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
  }
  if ((mode & 1) == 0) request.body.emplace(input.begin(), input.end());
  request.bodyTooLarge = (mode & 2) != 0 && !request.body;
  auto call = tesvine::bridge::parseCallRequest(std::move(request));
  if (call) {
    // What the dispatcher does next with a parsed call must hold for any of them.
    if (const auto* json = std::get_if<nlohmann::json>(&call->body)) (void)json->dump();
  } else {
    tesvine::fuzz::require(!call.error().empty());
  }
  return 0;
}
