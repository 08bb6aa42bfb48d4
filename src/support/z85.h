#pragma once
// Z85, the base-85 text encoding of ZeroMQ RFC 32.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tesvine {

// The input length must be a multiple of 4; returns nothing otherwise.
std::optional<std::string> z85Encode(std::span<const std::uint8_t> bytes);
// The input length must be a multiple of 5 and every character of the alphabet.
std::optional<std::vector<std::uint8_t>> z85Decode(std::string_view text);

}  // namespace tesvine
