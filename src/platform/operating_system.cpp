/*
 * Builds a 32-bit random number from four bytes of fillSecureRandom, whose exception passes
 * straight through.
 */
#include "platform/operating_system.h"

#include <cstring>

namespace tesvine::platform {

std::uint32_t OperatingSystem::secureRandomU32() {
  std::uint8_t bytes[4];
  fillSecureRandom(bytes);
  std::uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace tesvine::platform
