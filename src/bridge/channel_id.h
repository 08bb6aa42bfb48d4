#pragma once
// How a page names one of its channels inside a call's arguments: "__CHANNEL__:<callback>".

#include <cstdint>
#include <string_view>

#include "bridge/json_conversion.h"
#include "support/result.h"

namespace tesvine::bridge {

struct ChannelId {
  std::uint32_t callback = 0;  // the page callback the channel's messages go to
};

// Fails with "invalid channel string" without the prefix and "invalid channel ID" when
// what follows it is not a decimal u32.
Result<ChannelId> parseChannelId(std::string_view text);

// A channel named inside a larger argument (e.g. an item description).
template <>
struct JsonConversion<ChannelId> {
  static Result<ChannelId> convert(const nlohmann::json& value);
};

}  // namespace tesvine::bridge
