#pragma once
// Code-point helpers shared by the URL parser's pieces: the ASCII classes that the parser
// switches on (UTF-8 comes from support/utf8.h).

namespace tesvine::url_internal {

constexpr bool isAsciiDigit(char32_t c) {
  return c >= '0' && c <= '9';
}
constexpr bool isAsciiUpper(char32_t c) {
  return c >= 'A' && c <= 'Z';
}
constexpr bool isAsciiLower(char32_t c) {
  return c >= 'a' && c <= 'z';
}
constexpr bool isAsciiAlpha(char32_t c) {
  return isAsciiUpper(c) || isAsciiLower(c);
}
constexpr bool isAsciiAlphanumeric(char32_t c) {
  return isAsciiAlpha(c) || isAsciiDigit(c);
}
constexpr bool isAsciiHexDigit(char32_t c) {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr char32_t toAsciiLower(char32_t c) {
  return isAsciiUpper(c) ? c + ('a' - 'A') : c;
}
constexpr bool isC0ControlOrSpace(char32_t c) {
  return c <= 0x20;
}
constexpr bool isAsciiTabOrNewline(char32_t c) {
  return c == '\t' || c == '\n' || c == '\r';
}

// Value of a hex digit; the caller has checked isAsciiHexDigit.
constexpr unsigned hexValue(char32_t c) {
  if (isAsciiDigit(c)) return static_cast<unsigned>(c - '0');
  return static_cast<unsigned>(toAsciiLower(c) - 'a' + 10);
}

}  // namespace tesvine::url_internal
