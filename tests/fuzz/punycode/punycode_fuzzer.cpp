// Punycode: decoding arbitrary text, and the round trip of whatever decodes.
#include "fuzz_input.h"
#include "support/punycode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace punycode = tesvine::punycode;
  const auto decoded = punycode::decode(tesvine::fuzz::text(data, size));
  if (!decoded) return 0;
  for (const char32_t c : *decoded) {
    // Surrogates and values above 0x10FFFF are not Unicode scalar values, so a decoder must not
    // return them.
    tesvine::fuzz::require(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF));
  }
  const auto encoded = punycode::encode(*decoded);
  tesvine::fuzz::require(encoded.has_value());
  const auto again = punycode::decode(*encoded);
  // The code points are compared, not the texts, so the encoded form may differ from the input.
  tesvine::fuzz::require(again.has_value() && *again == *decoded);
  return 0;
}
