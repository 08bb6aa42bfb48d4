/*
 * Finds the text of one member of a JSON object without building a JSON value. memberText walks
 * the outermost members in order: stringEnd passes over each name, namesKey compares it with the
 * key, and valueEnd passes over the value, nested ones included. The result is a view into the
 * caller's text, with a string value still quoted and escaped. Only the outer structure is
 * checked, so a returned value may still fail to parse.
 */
#include "bridge/json_member_text.h"

#include <cstdint>
#include <string>

#include "support/utf8.h"

namespace tesvine::bridge {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skipSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && isSpace(text[at])) ++at;
  return at;
}

// One past the closing quote of the string that opens at text[at].
std::size_t stringEnd(std::string_view text, std::size_t at) {
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      // Passes over the escaped character, so that neither `\"` nor the second half of `\\` is
      // taken for a quote or a new escape.
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return npos;
}

// One past the value that begins at text[at].
std::size_t valueEnd(std::string_view text, std::size_t at) {
  const char first = text[at];
  if (first == '"') return stringEnd(text, at);
  if (first == '{' || first == '[') {
    // Braces and brackets share one count. The opener at `at` raises it to 1 first, so the
    // decrement below cannot wrap: `{"a":[1]}` counts 1, 2, 1, 0.
    std::size_t depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"') {
        i = stringEnd(text, i);
        if (i == npos) return npos;
        // stringEnd answers one past the quote and the loop adds one more. In `["a"]` it answers
        // 4; stepping back to 3 lets the loop look at the `]` at 4 instead of missing it.
        --i;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (--depth == 0) return i + 1;
      }
    }
    return npos;
  }
  std::size_t i = at;
  // A number or word runs up to a space, comma or closer and is not checked further. With nothing
  // there, as in `{"a":,`, the end equals the start, which memberText refuses.
  while (i < text.size() && !isSpace(text[i]) && text[i] != ',' && text[i] != '}' &&
         text[i] != ']') {
    ++i;
  }
  return i;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of the four hexadecimal digits at text[at].
std::optional<std::uint32_t> hexUnit(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  std::uint32_t unit = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const int digit = hexValue(text[i]);
    if (digit < 0) return std::nullopt;
    unit = unit * 16 + static_cast<std::uint32_t>(digit);
  }
  return unit;
}

// Whether the string literal `literal` (quotes included) stands for `key`. Decoding stops as
// soon as it is longer than the key, so a long name costs no more than the key's length.
bool namesKey(std::string_view literal, std::string_view key) {
  const std::string_view inner = literal.substr(1, literal.size() - 2);
  if (inner.find('\\') == npos) return inner == key;
  std::string decoded;
  for (std::size_t i = 0; i < inner.size() && decoded.size() <= key.size(); ++i) {
    if (inner[i] != '\\') {
      decoded += inner[i];
      continue;
    }
    if (++i >= inner.size()) return false;
    switch (inner[i]) {
      case 'b':
        decoded += '\b';
        break;
      case 'f':
        decoded += '\f';
        break;
      case 'n':
        decoded += '\n';
        break;
      case 'r':
        decoded += '\r';
        break;
      case 't':
        decoded += '\t';
        break;
      case 'u': {
        auto unit = hexUnit(inner, i + 1);
        if (!unit) return false;
        // Moves to the last digit; the loop's own increment then leaves the escape.
        i += 4;
        std::uint32_t point = *unit;
        if (point >= 0xD800 && point <= 0xDBFF && i + 2 < inner.size() && inner[i + 1] == '\\' &&
            inner[i + 2] == 'u') {
          auto low = hexUnit(inner, i + 3);
          if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
            // Joins two surrogate halves into one code point: D83D and DE00 give 0x10000 + 0xF400
            // + 0x200 = 0x1F600. The step of 6 below covers the second escape.
            point = 0x10000 + ((point - 0xD800) << 10) + (*low - 0xDC00);
            i += 6;
          }
        }
        appendUtf8(decoded, static_cast<char32_t>(point));
        break;
      }
      default:  // '"', '\\' and '/' stand for themselves
        decoded += inner[i];
    }
  }
  return decoded == key;
}

}  // namespace

std::optional<std::string_view> memberText(std::string_view objectText, std::string_view key) {
  std::size_t at = skipSpace(objectText, 0);
  if (at >= objectText.size() || objectText[at] != '{') return std::nullopt;
  std::optional<std::string_view> found;
  ++at;
  while (true) {
    at = skipSpace(objectText, at);
    if (at >= objectText.size()) return std::nullopt;
    // Nothing when no name matched; text after this brace is not looked at.
    if (objectText[at] == '}') return found;
    if (objectText[at] != '"') return std::nullopt;
    const std::size_t nameEnd = stringEnd(objectText, at);
    if (nameEnd == npos) return std::nullopt;
    const bool wanted = namesKey(objectText.substr(at, nameEnd - at), key);
    at = skipSpace(objectText, nameEnd);
    if (at >= objectText.size() || objectText[at] != ':') return std::nullopt;
    at = skipSpace(objectText, at + 1);
    if (at >= objectText.size()) return std::nullopt;
    const std::size_t end = valueEnd(objectText, at);
    if (end == npos || end == at) return std::nullopt;
    // The walk goes on after a match, so the last duplicate wins: for "a", `{"a":1,"a":2}` gives
    // `2`. It also means that an object broken off later gives nothing, even when the key was
    // already found.
    if (wanted) found = objectText.substr(at, end - at);
    at = skipSpace(objectText, end);
    if (at >= objectText.size()) return std::nullopt;
    if (objectText[at] == ',') {
      ++at;
    } else if (objectText[at] != '}') {
      return std::nullopt;
    }
  }
}

}  // namespace tesvine::bridge
