// The shell as the soak runs it: the built-in application loading the soak page (from
// TESVINE_E2E_WEB_CONTENT_BASE), with a command group granted to it that gives every kind of
// answer:
//   plugin:soak|json {n}                 answers {"n": n, "pad": <n % 200 characters>}
//   plugin:soak|large {size}             answers a JSON object of size bytes
//   plugin:soak|bytes {size}             answers size raw bytes
//   plugin:soak|fail {message}           answers the error message
//   plugin:soak|channel {onMessage, size, bytes}
//                                        sends one message of size bytes (raw when bytes is
//                                        true, else JSON) on the page channel; answers null

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bridge/arguments.h"
#include "bridge/channel.h"
#include "context/application_context.h"
#include "host/app_core.h"
#include "lib/startup.h"
#include "platform/gtk/create_platform.h"

namespace {

using tesvine::bridge::CallAnswer;

// Must list the same names that SoakGroup::handle compares against: soakContext makes one grant
// per entry, so a command added only in handle gets no grant here.
constexpr const char* kCommands[] = {"json", "large", "bytes", "fail", "channel"};
// 1,048,576 bytes. The limit is inclusive, since boundedSize refuses only what is greater.
constexpr std::uint32_t kLargestAnswer = 1u << 20;

// {"p":"xxx..."}, `size` bytes long (at least 8).
std::string jsonOfSize(std::uint32_t size) {
  // The wrapper around the padding is 8 characters, so size 20 gives 12 times 'x'. Below 8 the
  // unsigned subtraction would wrap to a huge length, so the padding is 0 and the result is still
  // 8 bytes.
  const std::uint32_t pad = size > 8 ? size - 8 : 0;
  return "{\"p\":\"" + std::string(pad, 'x') + "\"}";
}

// An error from reading the argument passes through unchanged; the limit is tested only once a
// number was read.
tesvine::Result<std::uint32_t> boundedSize(const tesvine::bridge::Arguments& args) {
  auto size = args.required<std::uint32_t>("size");
  if (size && *size > kLargestAnswer) return tesvine::Error{"size is over the soak's largest"};
  return size;
}

// Reads all three arguments before sending, so a bad one is answered as an error and no message
// goes out.
CallAnswer sendOnChannel(tesvine::AppCore& core, const tesvine::bridge::Invocation& invocation,
                         const tesvine::bridge::Arguments& args) {
  auto id = args.channel("onMessage");
  if (!id) return CallAnswer::error(id.error());
  auto size = boundedSize(args);
  if (!size) return CallAnswer::error(size.error());
  auto raw = args.optional<bool>("bytes");
  if (!raw) return CallAnswer::error(raw.error());
  // Each call makes a new page channel, whose counter starts at 0, so the message arrives with
  // index 0.
  const auto channel = tesvine::bridge::Channel::page(core, invocation.webviewLabel, id->callback);
  // Absent or null `bytes` reads as false and gives JSON. The raw form is `size` bytes, each of
  // value 7.
  tesvine::bridge::ChannelMessage message =
      raw->value_or(false) ? tesvine::bridge::ChannelMessage(tesvine::bridge::Bytes(*size, 7))
                           : tesvine::bridge::ChannelMessage(jsonOfSize(*size));
  // The size also picks the route inside send: raw messages from 1024 bytes and JSON from 8192 are
  // parked for the page to fetch, smaller ones go directly.
  if (auto sent = channel.send(std::move(message)); !sent) return CallAnswer::error(sent.error());
  return CallAnswer::json("null");
}

class SoakGroup final : public tesvine::bridge::CommandGroup {
 public:
  std::string_view name() const override { return "soak"; }

  // Each known command resolves its call once and returns true; an unknown one returns false with
  // the resolver untouched. `args` and the references below point into `invocation`, which the
  // by-value parameter keeps alive until the return.
  bool handle(tesvine::AppCore& core, tesvine::bridge::Invocation invocation) override {
    const tesvine::bridge::Arguments args(invocation);
    const tesvine::bridge::Resolver& resolver = invocation.resolver;
    const std::string& command = invocation.command;
    if (command == "json") {
      auto n = args.required<std::uint32_t>("n");
      // The padding makes answer lengths vary with n: 199 gives 199 characters, 200 gives none,
      // 450 gives 50.
      resolver.resolve(n ? CallAnswer::json("{\"n\":" + std::to_string(*n) + ",\"pad\":\"" +
                                            std::string(*n % 200, 'p') + "\"}")
                         : CallAnswer::error(n.error()));
    } else if (command == "large") {
      auto size = boundedSize(args);
      resolver.resolve(size ? CallAnswer::json(jsonOfSize(*size))
                            : CallAnswer::error(size.error()));
    } else if (command == "bytes") {
      auto size = boundedSize(args);
      resolver.resolve(size ? CallAnswer::bytes(tesvine::bridge::Bytes(*size, 7))
                            : CallAnswer::error(size.error()));
    } else if (command == "fail") {
      auto message = args.required<std::string>("message");
      // Both outcomes are error answers: the requested text, or the reason why `message` could not
      // be read.
      resolver.resolve(CallAnswer::error(message ? *message : message.error()));
    } else if (command == "channel") {
      resolver.resolve(sendOnChannel(core, invocation, args));
    } else {
      return false;
    }
    return true;
  }
};

tesvine::ApplicationContext soakContext() {
  tesvine::ApplicationContext context = tesvine::createApplicationContext();
  const char* base = std::getenv("TESVINE_E2E_WEB_CONTENT_BASE");
  // An unset variable and an unparsable one both end as nullopt, and so in the same exception.
  auto url = base ? tesvine::Url::parse(base) : std::nullopt;
  if (!url) throw std::runtime_error("TESVINE_E2E_WEB_CONTENT_BASE is not a URL");
  context.configuration.build.webContentBase = *url;
  context.configuration.build.devServerUrl = *url;
  for (const char* command : kCommands) {
    // Made anew for each command because it is moved into the policy. The keys take the form
    // "plugin:soak|json".
    tesvine::CommandGrant grant;
    grant.windowPatterns.push_back(tesvine::GlobPattern::parse("main").value());
    context.accessPolicy.granted[std::string("plugin:soak|") + command] = {std::move(grant)};
  }
  return context;
}

}  // namespace

int main() {
  auto platform = tesvine::platform::gtk::createGtkPlatform();
  tesvine::RunOptions options;
  options.contextFactory = soakContext;
  options.extraGroups.push_back(std::make_shared<SoakGroup>());
  // Stays the exit code when runApplication throws.
  int code = 101;
  try {
    code = tesvine::runApplication(*platform, options);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
  }
  // _exit runs no static destructors or atexit handlers and flushes no stdio buffers, so stdout
  // has to be flushed by hand first.
  std::fflush(stdout);
  _exit(code);
}
