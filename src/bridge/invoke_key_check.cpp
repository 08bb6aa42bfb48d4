/*
 * Compares two keys by gathering all byte differences into one value, which is zero only for equal
 * keys.
 */
#include "bridge/invoke_key_check.h"

namespace tesvine::bridge {

bool matchesInvokeKey(std::string_view presented, std::string_view expected) {
  unsigned difference = presented.size() == expected.size() ? 0U : 1U;
  // No early exit; a shorter `presented` is padded with zero bytes, and the length difference
  // already counts.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const char byte = i < presented.size() ? presented[i] : '\0';
    difference |= static_cast<unsigned char>(byte ^ expected[i]);
  }
  return difference == 0;
}

}  // namespace tesvine::bridge
