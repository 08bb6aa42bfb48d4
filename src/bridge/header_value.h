#pragma once
// Reading bridge header values. Header values come straight from the page, so every
// reader here accepts any bytes and only ever answers yes, no or a number.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tesvine::bridge {

// Bytes 32 to 126 and tab: what a header value may hold to be read as text.
bool isVisibleAscii(std::string_view text);

// A decimal unsigned 32-bit number with an optional leading "+"; nothing for "", "-1",
// "1.5", " 7" or anything above 4294967295.
std::optional<std::uint32_t> parseDecimalU32(std::string_view text);

}  // namespace tesvine::bridge
