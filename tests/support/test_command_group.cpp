/*
 * Answers a page's calls with payloads whose kind, size, delay or failure the caller picks, and
 * opens an access policy for them. A call is matched by command name and answered through its
 * resolver, at once or, for the delayed command, from spawned work. The grant functions write into
 * the policy's map under the same group name that the command group reports, so names and grants
 * have to stay in step.
 */
#include "support/test_command_group.h"

#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

#include "bridge/arguments.h"
#include "bridge/channel.h"
#include "bridge/json_text.h"
#include "context/access_policy.h"
#include "context/command_key.h"
#include "host/app_core.h"

namespace tesvine::testing {
namespace {

using bridge::CallAnswer;

constexpr std::uint32_t kLongestDelayMs = 60'000;
// Must list every name that handle compares against: grantTestCommands loops over this array, so a
// command missing here gets no grant from it.
constexpr const char* kCommands[] = {"echo",  "echo_bytes", "bytes", "fail",      "channel",
                                     "delay", "json_size",  "note",  "invoke_key"};

// The pattern repeats every 251 bytes, a prime, so it does not line up with power-of-two blocks:
// byte 250 is 250, byte 251 is 0 and byte 256 is 5. A lost or swapped block therefore shows.
bridge::Bytes countingBytes(std::size_t size) {
  bridge::Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
  return bytes;
}

// An object with exactly one member, "bytes" or "json", is an order for a generated message:
// {"bytes":3} gives the bytes 0, 1, 2 and {"json":10} gives {"p":"xx"}. Anything else is sent as
// its own JSON, including {"bytes":3,"x":1}.
Result<bridge::ChannelMessage> channelMessage(const nlohmann::json& element) {
  if (element.is_object() && element.size() == 1) {
    if (element.contains("bytes")) {
      auto size = bridge::convertJson<std::uint32_t>(element["bytes"]);
      if (!size) return Error{size.error()};
      return bridge::ChannelMessage(countingBytes(*size));
    }
    if (element.contains("json")) {
      auto size = bridge::convertJson<std::uint32_t>(element["json"]);
      if (!size) return Error{size.error()};
      auto text = jsonObjectOfSize(*size);
      if (!text) return Error{text.error()};
      return bridge::ChannelMessage(std::move(text).value());
    }
  }
  return bridge::ChannelMessage(bridge::dumpJson(element));
}

// Messages are built and sent one at a time in list order. The first failure ends the loop and
// becomes the call's answer, but the messages before it have already been sent.
CallAnswer sendOnChannel(AppCore& core, const bridge::Invocation& invocation,
                         const bridge::Arguments& args) {
  auto messages = args.required<std::vector<nlohmann::json>>("messages");
  if (!messages) return CallAnswer::error(messages.error());
  auto id = args.channel("onMessage");
  if (!id) return CallAnswer::error(id.error());
  const auto channel = bridge::Channel::page(core, invocation.webviewLabel, id->callback);
  for (const auto& element : *messages) {
    auto message = channelMessage(element);
    if (!message) return CallAnswer::error(message.error());
    if (auto sent = channel.send(std::move(message).value()); !sent) {
      return CallAnswer::error(sent.error());
    }
  }
  return CallAnswer::json("null");
}

class TestCommandGroup final : public bridge::CommandGroup {
 public:
  std::string_view name() const override { return kTestGroupName; }

  bool handle(AppCore& core, bridge::Invocation invocation) override {
    const bridge::Arguments args(invocation);
    const std::string& command = invocation.command;
    const bridge::Resolver& resolver = invocation.resolver;
    if (command == "echo") {
      auto value = args.required<nlohmann::json>("value");
      resolver.resolve(value ? CallAnswer::json(bridge::dumpJson(*value))
                             : CallAnswer::error(value.error()));
    } else if (command == "echo_bytes") {
      // A raw payload, answered with the same bytes.
      auto* bytes = std::get_if<bridge::Bytes>(&invocation.body);
      // Moving out of the body is possible because handle owns the invocation; args must not be
      // read after this.
      resolver.resolve(bytes ? CallAnswer::bytes(std::move(*bytes))
                             : CallAnswer::error("echo_bytes takes a raw payload"));
    } else if (command == "bytes") {
      auto size = args.required<std::uint32_t>("size");
      resolver.resolve(size ? CallAnswer::bytes(countingBytes(*size))
                            : CallAnswer::error(size.error()));
    } else if (command == "fail") {
      auto message = args.required<std::string>("message");
      // Both outcomes are errors: the requested text, or the reason why it could not be read.
      resolver.resolve(CallAnswer::error(message ? *message : message.error()));
    } else if (command == "channel") {
      resolver.resolve(sendOnChannel(core, invocation, args));
    } else if (command == "delay") {
      auto ms = args.required<std::uint32_t>("ms");
      auto value = args.required<nlohmann::json>("value");
      if (!ms || !value) {
        resolver.resolve(CallAnswer::error(!ms ? ms.error() : value.error()));
      } else {
        // A longer request is shortened, not refused: 90000 ms waits 60000.
        const auto wait = std::chrono::milliseconds(std::min(*ms, kLongestDelayMs));
        // Captures copies of the resolver and the text, since the invocation ends with this call
        // while the answer is still to come. handle returns true before that answer exists.
        core.spawn([resolver, wait, text = bridge::dumpJson(*value)] {
          std::this_thread::sleep_for(wait);
          resolver.resolve(CallAnswer::json(text));
        });
      }
    } else if (command == "json_size") {
      auto size = args.required<std::uint32_t>("size");
      auto text = size ? jsonObjectOfSize(*size) : Result<std::string>(Error{size.error()});
      resolver.resolve(text ? CallAnswer::json(std::move(text).value())
                            : CallAnswer::error(text.error()));
    } else if (command == "note") {
      auto text = args.required<std::string>("text");
      // std::endl flushes, so a process reading the output sees the line without waiting for the
      // buffer to fill.
      if (text) std::cout << "note " << *text << std::endl;
      resolver.resolve(text ? CallAnswer::json("null") : CallAnswer::error(text.error()));
    } else if (command == "invoke_key") {
      resolver.resolve(CallAnswer::value(core.invokeKey()));
    } else {
      // The resolver is left untouched, so the call is still unanswered when false is returned.
      return false;
    }
    return true;
  }
};

// The grant asks for a local origin and a window matching the pattern "main".
CommandGrant localGrantToMain() {
  CommandGrant grant;
  grant.requiredOrigin = OriginClass::local();
  grant.windowPatterns.push_back(GlobPattern::parse("main").value());
  return grant;
}

}  // namespace

std::shared_ptr<bridge::CommandGroup> makeTestCommandGroup() {
  return std::make_shared<TestCommandGroup>();
}

void grantTestCommands(AccessPolicy& policy) {
  for (const char* command : kCommands) {
    // Assignment replaces any grants the key already had.
    policy.granted[contract::formatCommandKey(kTestGroupName, command)] = {localGrantToMain()};
  }
}

// Drops the key's refusal, if there is one, and replaces its grants with the single local one.
// Other keys keep their state.
void grantRefusedCommand(AccessPolicy& policy, std::string_view commandKey) {
  const std::string key(commandKey);
  policy.refused.erase(key);
  policy.granted[key] = {localGrantToMain()};
}

void grantWindowCreation(AccessPolicy& policy) {
  for (std::string_view key : {"plugin:window|create", "plugin:webview|create_webview_window",
                               "plugin:window|close", "plugin:window|destroy"}) {
    grantRefusedCommand(policy, key);
  }
}

// The result is exactly size bytes: the frame takes 8 and the rest is filled with x, so 8 gives an
// empty string value and 10 gives two letters. The check must come first, because size - kFrame is
// unsigned and would wrap for smaller sizes.
Result<std::string> jsonObjectOfSize(std::size_t size) {
  static constexpr std::size_t kFrame = 8;  // {"p":""}
  if (size < kFrame) return Error{"no JSON object is " + std::to_string(size) + " bytes long"};
  return "{\"p\":\"" + std::string(size - kFrame, 'x') + "\"}";
}

}  // namespace tesvine::testing
