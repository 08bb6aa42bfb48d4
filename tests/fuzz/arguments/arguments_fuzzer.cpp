// A command's arguments read from a page's call body: the usual typed members and channel
// arguments, alone and inside a list. A body that is not JSON is read as raw bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/arguments.h"
#include "fuzz_input.h"

namespace {

using tesvine::bridge::Arguments;
using tesvine::bridge::ChannelId;

// Reads one member as T both ways. Each reading must end in a value or in an error with a text, so
// a refusal that explains nothing stops the run.
template <typename T>
void read(const Arguments& args, std::string_view key) {
  auto required = args.required<T>(key);
  tesvine::fuzz::require(required || !required.error().empty());
  auto optional = args.optional<T>(key);
  tesvine::fuzz::require(optional || !optional.error().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tesvine::fuzz::text(data, size);
  tesvine::bridge::CallBody body;
  if (auto json = tesvine::fuzz::pageJson(input)) {
    body = std::move(*json);
  } else {
    body = tesvine::bridge::Bytes(data, data + size);
  }
  // The resolver drops whatever it is given, because only the reading of arguments runs here and
  // no command answers.
  const tesvine::bridge::Invocation invocation{
      "fuzz_command",
      std::move(body),
      {},
      "main",
      "main",
      tesvine::bridge::Resolver([](tesvine::bridge::CallAnswer) {})};
  const Arguments args(invocation);
  // The empty string is a legal JSON member name, so it is tried as a key like the others.
  for (const std::string_view key : {"onEvent", "handler", "channel", ""}) {
    auto channel = args.channel(key);
    tesvine::fuzz::require(channel || !channel.error().empty());
    read<ChannelId>(args, key);
  }
  read<std::string>(args, "label");
  read<std::uint32_t>(args, "rid");
  read<std::int64_t>(args, "value");
  // The same member is read as three number types, so one input meets different limits: 300 fits
  // std::int64_t but not std::uint8_t.
  read<std::uint8_t>(args, "value");
  read<double>(args, "value");
  read<bool>(args, "flag");
  read<std::vector<std::string>>(args, "labels");
  read<std::vector<ChannelId>>(args, "channels");
  read<std::optional<std::vector<std::int32_t>>>(args, "numbers");
  read<nlohmann::json>(args, "payload");
  return 0;
}
