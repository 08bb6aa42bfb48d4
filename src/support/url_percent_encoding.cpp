/*
 * Escapes text for URLs and undoes it. Each encode set is a predicate, mostly built by widening a
 * smaller one, and `appendPercentEncoded` asks the chosen set whether a code point is copied or
 * written as escaped UTF-8 bytes. The two functions at the end work on raw bytes instead.
 */
#include "support/url_percent_encoding.h"

#include <string_view>

#include "support/url.h"
#include "support/url_code_points.h"
#include "support/utf8.h"

namespace tesvine::url_internal {
namespace {

// Everything from 0x7F up is included, so the sets built on this escape all non-ASCII text.
constexpr bool inC0ControlSet(char32_t c) {
  return c < 0x20 || c > 0x7E;
}

constexpr bool inQuerySet(char32_t c) {
  return inC0ControlSet(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}

// "%" is not in this set, so escapes already in a path are not escaped twice.
constexpr bool inPathSet(char32_t c) {
  return inQuerySet(c) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
}

constexpr bool inUserinfoSet(char32_t c) {
  return inPathSet(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
         (c >= '[' && c <= '^') || c == '|';
}

constexpr bool inComponentSet(char32_t c) {
  // The range from '$' to '&' includes "%", so a literal percent sign becomes "%25" and survives
  // decoding.
  return inUserinfoSet(c) || (c >= '$' && c <= '&') || c == '+' || c == ',';
}

}  // namespace

bool inEncodeSet(char32_t c, EncodeSet set) {
  switch (set) {
    case EncodeSet::C0Control:
      return inC0ControlSet(c);
    case EncodeSet::Fragment:
      return inC0ControlSet(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::Query:
      return inQuerySet(c);
    case EncodeSet::SpecialQuery:
      return inQuerySet(c) || c == '\'';
    case EncodeSet::Path:
      return inPathSet(c);
    case EncodeSet::Userinfo:
      return inUserinfoSet(c);
    case EncodeSet::Component:
      return inComponentSet(c);
  }
  return true;
}

void appendPercentEncodedByte(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0x0F]);
}

void appendPercentEncoded(std::string& out, char32_t c, EncodeSet set) {
  if (!inEncodeSet(c, set)) {
    // Narrowing loses nothing: a code point outside the set is at most 0x7E.
    out.push_back(static_cast<char>(c));
    return;
  }
  std::string bytes;
  appendUtf8(bytes, c);
  // One code point may give several escapes: 0xE9 is the bytes C3 A9, written "%C3%A9".
  for (char byte : bytes) appendPercentEncodedByte(out, static_cast<unsigned char>(byte));
}

}  // namespace tesvine::url_internal

namespace tesvine {

std::string percentEncodeComponent(std::string_view text) {
  // Byte by byte rather than by code point, so that text which is not UTF-8 survives a
  // round trip through percentDecode; for UTF-8 text both give the same result.
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80 && !url_internal::inComponentSet(byte)) {
      out.push_back(ch);
    } else {
      url_internal::appendPercentEncodedByte(out, byte);
    }
  }
  return out;
}

std::string percentDecode(std::string_view text) {
  using url_internal::hexValue;
  using url_internal::isAsciiHexDigit;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is copied as it is and the scan moves on by one, so
    // "%%41" gives "%A" and a final "%4" stays.
    if (text[i] == '%' && i + 2 < text.size() && isAsciiHexDigit(text[i + 1]) &&
        isAsciiHexDigit(text[i + 2])) {
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace tesvine
