#pragma once
// UTF-8 in both directions. Text from pages is untrusted, so every reader of it decodes
// through one place and only chooses what an ill-formed sequence turns into.

#include <string>
#include <string_view>

namespace tesvine {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
// Stray bytes decode to this plus the byte: beyond every code point, so a stray byte can
// only ever equal the same stray byte.
inline constexpr char32_t kStrayByteBase = 0x110000;

// What becomes of an ill-formed sequence (a stray or truncated one, an overlong form, an
// encoded surrogate, a value past U+10FFFF).
enum class IllFormedUtf8 {
  Stop,       // decoding ends before it
  Replace,    // each maximal ill-formed subsequence becomes one U+FFFD, as browsers decode
  KeepBytes,  // each of its bytes becomes kStrayByteBase + the byte
};

struct DecodedUtf8 {
  std::u32string codePoints;
  bool wellFormed = true;  // no ill-formed sequence was met
};

DecodedUtf8 decodeUtf8(std::string_view bytes, IllFormedUtf8 policy);

// Surrogates and values past U+10FFFF (stray bytes among them) are written as U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);
std::string encodeUtf8(std::u32string_view codePoints);

// `bytes` with every maximal ill-formed subsequence replaced by one U+FFFD; well-formed
// text comes back unchanged.
std::string repairUtf8(std::string_view bytes);

}  // namespace tesvine
