#pragma once
// Punycode (RFC 3492): the Bootstring encoding of Unicode labels into the ASCII letters,
// digits and hyphen that host names allow. The "xn--" prefix is the caller's business.

#include <optional>
#include <string>
#include <string_view>

namespace tesvine::punycode {

// Encodes `input`; fails only when the arithmetic would overflow (absurdly long labels).
std::optional<std::string> encode(std::u32string_view input);

// Decodes `input`; fails on a character outside the alphabet, a truncated number, an
// overflow or a result that is not a Unicode scalar value.
std::optional<std::u32string> decode(std::string_view input);

}  // namespace tesvine::punycode
