#include "support/secure_random.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "support/z85.h"

#if defined(__linux__)
#include <sys/random.h>
#else
#error "no secure random source for this platform"
#endif

namespace tesvine {
namespace {

// The one platform-specific call: fills the buffer from the kernel's generator. getrandom
// may return fewer bytes than asked (large requests) or be interrupted by a signal.
void osFillRandom(std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t got = ::getrandom(data, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    data += got;
    size -= static_cast<std::size_t>(got);
  }
}

}  // namespace

void fillSecureRandom(std::span<std::uint8_t> out) {
  osFillRandom(out.data(), out.size());
}

std::uint32_t secureRandomU32() {
  std::uint8_t bytes[4];
  fillSecureRandom(bytes);
  std::uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

std::string makeInvokeKey() {
  std::uint8_t bytes[16];
  fillSecureRandom(bytes);
  // 16 is a multiple of 4, so encoding cannot fail.
  return *z85Encode(bytes);
}

}  // namespace tesvine
