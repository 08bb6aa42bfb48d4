/*
 * Reads the callback number out of a channel's text form, either directly or as part of converting
 * a larger JSON argument.
 */
#include "bridge/channel_id.h"

#include "bridge/header_value.h"
#include "context/page_contract.h"

namespace tesvine::bridge {

Result<ChannelId> parseChannelId(std::string_view text) {
  const std::size_t prefix = text.find(contract::kChannelPrefix);
  if (prefix == std::string_view::npos) return Error{"invalid channel string"};
  // In "__CHANNEL__:42" the prefix is found at 0 and is 12 characters long, so "42" is parsed.
  auto callback = parseDecimalU32(text.substr(prefix + contract::kChannelPrefix.size()));
  if (!callback) return Error{"invalid channel ID"};
  return ChannelId{*callback};
}

Result<ChannelId> JsonConversion<ChannelId>::convert(const nlohmann::json& value) {
  auto text = convertJson<std::string>(value);
  if (!text) return Error{text.error()};
  return parseChannelId(*text);
}

}  // namespace tesvine::bridge
