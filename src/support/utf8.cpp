/*
 * Decodes and encodes UTF-8 by hand. decodeUtf8 and repairUtf8 both walk the bytes with
 * sequenceAt, which classifies one sequence and says how many bytes to step over, so the two agree
 * on where an ill-formed run ends. The policy only decides what decodeUtf8 emits for such a run.
 * In the other direction, encodeUtf8 hands each code point to appendUtf8, which picks one to four
 * bytes by its size.
 */
#include "support/utf8.h"

#include <cstdint>

namespace tesvine {
namespace {

struct Sequence {
  // Stays 0 for an ill-formed sequence. A NUL byte also decodes to 0, so callers have to look at
  // wellFormed first.
  char32_t codePoint = 0;
  // Of the well-formed sequence; of the maximal ill-formed subsequence (at least one byte)
  // when it is not well formed.
  std::size_t length = 1;
  bool wellFormed = false;
};

// The sequence that starts at `at`. Only the lead byte decides the length, and only the
// second byte has a narrowed range (which rules out overlong forms, surrogates and values
// past U+10FFFF), so the first byte that does not fit ends the ill-formed subsequence.
Sequence sequenceAt(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  char32_t codePoint = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, so they fall through to the last
  // branch with the continuation bytes and everything above 0xF4.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    // E0 A0 80 is U+0800, the first value that needs three bytes; ED 9F BF is U+D7FF, the last one
    // before the surrogates.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    // F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= bytes.size()) return {0, i, false};
    const std::uint8_t next = byte(at + i);
    const bool fits = i == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
    // The byte that does not fit is left out of the length, so the caller resumes at it: E2 82 41
    // gives an ill-formed run of two bytes, then "A". As i starts at 1, the caller always moves
    // forward.
    if (!fits) return {0, i, false};
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return {codePoint, length, true};
}

}  // namespace

DecodedUtf8 decodeUtf8(std::string_view bytes, IllFormedUtf8 policy) {
  DecodedUtf8 decoded;
  // No policy yields more code points than there are bytes, so this capacity is enough.
  decoded.codePoints.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Sequence sequence = sequenceAt(bytes, at);
    if (sequence.wellFormed) {
      decoded.codePoints.push_back(sequence.codePoint);
    } else {
      decoded.wellFormed = false;
      switch (policy) {
        case IllFormedUtf8::Stop:
          return decoded;
        case IllFormedUtf8::Replace:
          decoded.codePoints.push_back(kReplacementCharacter);
          break;
        case IllFormedUtf8::KeepBytes:
          for (std::size_t i = 0; i < sequence.length; ++i) {
            decoded.codePoints.push_back(kStrayByteBase + static_cast<std::uint8_t>(bytes[at + i]));
          }
          break;
      }
    }
    at += sequence.length;
  }
  return decoded;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementCharacter;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encodeUtf8(std::u32string_view codePoints) {
  std::string out;
  // A lower bound that is exact for pure ASCII; other text makes the string grow.
  out.reserve(codePoints.size());
  for (char32_t c : codePoints) appendUtf8(out, c);
  return out;
}

std::string repairUtf8(std::string_view bytes) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string repaired;
  repaired.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Sequence sequence = sequenceAt(bytes, at);
    repaired.append(sequence.wellFormed ? bytes.substr(at, sequence.length) : kReplacement);
    at += sequence.length;
  }
  return repaired;
}

}  // namespace tesvine
