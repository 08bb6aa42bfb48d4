#pragma once
// Bytes from the operating system's cryptographically secure random source.

#include <cstdint>
#include <span>
#include <string>

namespace tesvine {

// Fills `out` completely or throws std::system_error.
void fillSecureRandom(std::span<std::uint8_t> out);
std::uint32_t secureRandomU32();

// The per-process invoke key: 16 random bytes as 20 characters of Z85.
std::string makeInvokeKey();

}  // namespace tesvine
