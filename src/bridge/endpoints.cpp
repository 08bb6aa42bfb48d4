// Placeholder until the bridge endpoints land: calls are answered 500, messages dropped.
#include "bridge/endpoints.h"

namespace tesvine::bridge {
namespace {

// Takes the reserved group name and handles nothing: `handle` returns false for each invocation
// and leaves the core untouched.
class PlaceholderChannelGroup : public commands::CommandGroup {
 public:
  std::string_view name() const override { return "__TESVINE_CHANNEL__"; }
  bool handle(AppCore&, commands::Invocation) override { return false; }
};

}  // namespace

// Calls `respond` exactly once, before returning, and never looks at the request.
void serveCallEndpoint(AppCore&, const std::string&, platform::HttpRequest,
                       platform::HttpResponder respond) {
  platform::HttpResponse response;
  response.status = 500;
  respond(std::move(response));
}

void receivePostedMessage(AppCore&, const std::string&, std::string, std::string) {}

// The caller owns the group; it holds no state.
std::unique_ptr<commands::CommandGroup> makeChannelGroup() {
  return std::make_unique<PlaceholderChannelGroup>();
}

}  // namespace tesvine::bridge
