/*
 * Parses a Content-Type value in one pass from left to right. The helpers share a `string_view`
 * taken by reference, and each one removes what it has read from the front, so the order of calls
 * is the grammar.
 */
#include "bridge/media_type.h"

#include <algorithm>
#include <cctype>

namespace tesvine::bridge {
namespace {

// The cast matters: `isalnum` is undefined for negative `char` values, which bytes above 127 can
// be.
bool isTokenChar(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t';
}

void skipSpace(std::string_view& text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
}

// Takes a run of token characters off the front of `text`.
std::string takeToken(std::string_view& text) {
  std::size_t length = 0;
  while (length < text.size() && isTokenChar(text[length])) ++length;
  // Empty when the first character is no token character; `parseMediaType` treats that as a syntax
  // error.
  std::string token(text.substr(0, length));
  text.remove_prefix(length);
  return token;
}

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The caller must have checked that `text` starts with a quote. A backslash makes the next
// character literal, so "a\"b" yields a"b; running out of text before the closing quote yields
// nothing.
std::optional<std::string> takeQuoted(std::string_view& text) {
  text.remove_prefix(1);  // the opening quote
  std::string value;
  while (!text.empty()) {
    const char c = text.front();
    text.remove_prefix(1);
    if (c == '"') return value;
    if (c == '\\') {
      if (text.empty()) return std::nullopt;
      value.push_back(text.front());
      text.remove_prefix(1);
    } else {
      value.push_back(c);
    }
  }
  return std::nullopt;
}

}  // namespace

// ` Text/HTML; Charset=UTF-8` gives type `text`, subtype `html` and the parameter `charset` with
// value `UTF-8`: names are lowered, values keep their case. Repeated parameters are all kept, in
// order.
std::optional<MediaType> parseMediaType(std::string_view text) {
  skipSpace(text);
  MediaType media;
  media.type = lower(takeToken(text));
  if (media.type.empty() || text.empty() || text.front() != '/') return std::nullopt;
  text.remove_prefix(1);
  media.subtype = lower(takeToken(text));
  if (media.subtype.empty()) return std::nullopt;
  skipSpace(text);
  while (!text.empty()) {
    if (text.front() != ';') return std::nullopt;
    text.remove_prefix(1);
    skipSpace(text);
    if (text.empty()) break;  // a trailing ";" is harmless
    std::string name = lower(takeToken(text));
    // The "=" must follow the name directly, since no space is skipped here; `charset =x` is
    // refused.
    if (name.empty() || text.empty() || text.front() != '=') return std::nullopt;
    text.remove_prefix(1);
    std::string value;
    if (!text.empty() && text.front() == '"') {
      auto quoted = takeQuoted(text);
      if (!quoted) return std::nullopt;
      value = std::move(*quoted);
    } else {
      value = takeToken(text);
      // An unquoted value may not be empty, whereas the quoted form `""` is accepted.
      if (value.empty()) return std::nullopt;
    }
    media.parameters.emplace_back(std::move(name), std::move(value));
    skipSpace(text);
  }
  return media;
}

}  // namespace tesvine::bridge
