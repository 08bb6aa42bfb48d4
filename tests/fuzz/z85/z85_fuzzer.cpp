// Z85 both ways: arbitrary text decoded, arbitrary bytes encoded, and each round trip.
#include <span>

#include "fuzz_input.h"
#include "support/z85.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tesvine::fuzz::require;
  if (const auto bytes = tesvine::z85Decode(tesvine::fuzz::text(data, size))) {
    // Five characters stand for four bytes, so 10 characters must decode to 8 bytes.
    require(bytes->size() == size / 5 * 4);
    const auto text = tesvine::z85Encode(*bytes);
    require(text.has_value());
    const auto again = tesvine::z85Decode(*text);
    require(again.has_value() && *again == *bytes);
  }
  const auto encoded = tesvine::z85Encode(std::span<const std::uint8_t>(data, size));
  // Only whole groups of four bytes encode; empty input counts as zero groups and must succeed.
  require(encoded.has_value() == (size % 4 == 0));
  if (encoded) {
    const auto decoded = tesvine::z85Decode(*encoded);
    // With both ends given, std::equal also fails on a different length.
    require(decoded && std::equal(decoded->begin(), decoded->end(), data, data + size));
  }
  return 0;
}
