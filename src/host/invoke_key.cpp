#include "host/invoke_key.h"

#include <cstdint>

#include "support/z85.h"

namespace tesvine {

std::string makeInvokeKey(platform::OperatingSystem& system) {
  std::uint8_t bytes[16];
  system.fillSecureRandom(bytes);
  // 16 is a multiple of 4, so encoding cannot fail.
  return *z85Encode(bytes);
}

}  // namespace tesvine
