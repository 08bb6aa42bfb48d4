/*
 * Converts between UTF-8 bytes and code points without ever failing: malformed input turns into
 * replacement characters. The decoder is a state machine that carries a partly read sequence from
 * byte to byte, and the encoder picks a length of one to four bytes from the size of the code
 * point.
 */
#include "support/url_code_points.h"

#include <cstdint>

namespace tesvine::url_internal {

// The lead byte sets how many continuation bytes are needed, and each of those adds six bits. For
// E2 82 AC, codePoint goes from 0x2 to 0x82 to 0x20AC.
std::u32string decodeUtf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  char32_t codePoint = 0;
  int needed = 0;
  int seen = 0;
  // Allowed range for the next continuation byte. Some lead bytes narrow it, and only for the byte
  // right after them.
  std::uint8_t lower = 0x80;
  std::uint8_t upper = 0xBF;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (needed == 0) {
      if (byte <= 0x7F) {
        out.push_back(byte);
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        needed = 1;
        codePoint = byte & 0x1F;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        // Overlong forms and encoded surrogates are malformed.
        if (byte == 0xE0) lower = 0xA0;
        if (byte == 0xED) upper = 0x9F;
        needed = 2;
        codePoint = byte & 0x0F;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        if (byte == 0xF0) lower = 0x90;
        if (byte == 0xF4) upper = 0x8F;
        needed = 3;
        codePoint = byte & 0x07;
      } else {
        out.push_back(kReplacementCharacter);
      }
      continue;
    }
    if (byte < lower || byte > upper) {
      // The broken sequence ends before this byte, which starts afresh.
      codePoint = 0;
      needed = 0;
      seen = 0;
      lower = 0x80;
      upper = 0xBF;
      out.push_back(kReplacementCharacter);
      // Makes the loop read this byte again as a possible lead byte, so E2 41 gives a replacement
      // character and then A. A sequence is open here, so i is at least 1 and cannot wrap.
      --i;
      continue;
    }
    lower = 0x80;
    upper = 0xBF;
    codePoint = (codePoint << 6) | (byte & 0x3F);
    if (++seen == needed) {
      out.push_back(codePoint);
      codePoint = 0;
      needed = 0;
      seen = 0;
    }
  }
  // Input that ends inside a sequence gives one replacement character for the whole unfinished
  // tail.
  if (needed != 0) out.push_back(kReplacementCharacter);
  return out;
}

void appendUtf8(std::string& out, char32_t c) {
  // Surrogates and values beyond U+10FFFF have no UTF-8 form, so they are swapped before the
  // length is chosen.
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
  out.reserve(codePoints.size());
  for (char32_t c : codePoints) appendUtf8(out, c);
  return out;
}

}  // namespace tesvine::url_internal
