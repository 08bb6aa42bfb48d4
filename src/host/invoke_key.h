#pragma once
// The per-process invoke key that proves a call came from the bridge scripts.

#include <string>

#include "platform/operating_system.h"

namespace tesvine {

// 16 secure random bytes as 20 characters of Z85. Throws std::system_error when the
// system's random source fails.
std::string makeInvokeKey(platform::OperatingSystem& system);

}  // namespace tesvine
