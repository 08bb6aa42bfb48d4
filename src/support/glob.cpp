#include "support/glob.h"

#include "support/utf8.h"

namespace tesvine {

Result<GlobPattern> GlobPattern::parse(std::string_view pattern) {
  auto fail = [&](std::string_view reason) {
    return Error{"invalid glob pattern `" + std::string(pattern) + "`: " + std::string(reason)};
  };
  GlobPattern glob;
  glob.pattern_ = std::string(pattern);
  const std::u32string chars = decodeUtf8(pattern, IllFormedUtf8::KeepBytes).codePoints;
  std::size_t i = 0;
  while (i < chars.size()) {
    char32_t c = chars[i++];
    Token token{};
    if (c == U'*') {
      // A run of stars means the same as one and would only cost matching time.
      if (!glob.tokens_.empty() && glob.tokens_.back().kind == Token::Kind::AnyRun) continue;
      token.kind = Token::Kind::AnyRun;
    } else if (c == U'?') {
      token.kind = Token::Kind::AnyOne;
    } else if (c == U'\\') {
      if (i == chars.size()) return fail("unfinished escape at the end");
      token.kind = Token::Kind::Literal;
      token.literal = chars[i++];
    } else if (c == U'[') {
      token.kind = Token::Kind::Class;
      if (i < chars.size() && (chars[i] == U'!' || chars[i] == U'^')) {
        token.negated = true;
        ++i;
      }
      bool first = true;
      bool closed = false;
      // Reads one member character, honouring a backslash escape; false at the end.
      auto readMember = [&](char32_t& out) {
        if (i == chars.size()) return false;
        out = chars[i++];
        if (out == U'\\') {
          if (i == chars.size()) return false;
          out = chars[i++];
        }
        return true;
      };
      while (i < chars.size()) {
        if (chars[i] == U']' && !first) {
          ++i;
          closed = true;
          break;
        }
        first = false;
        char32_t low;
        if (!readMember(low)) break;
        char32_t high = low;
        if (i + 1 < chars.size() && chars[i] == U'-' && chars[i + 1] != U']') {
          ++i;
          if (!readMember(high)) break;
          if (high < low) return fail("range out of order in `[`...`]`");
        }
        token.ranges.push_back({low, high});
      }
      if (!closed) return fail("unclosed `[`");
    } else {
      token.kind = Token::Kind::Literal;
      token.literal = c;
    }
    glob.tokens_.push_back(std::move(token));
  }
  return glob;
}

bool GlobPattern::matchesOne(const Token& token, char32_t c) const {
  switch (token.kind) {
    case Token::Kind::Literal:
      return token.literal == c;
    case Token::Kind::AnyOne:
      return true;
    case Token::Kind::Class: {
      bool inside = false;
      for (const auto& range : token.ranges) {
        if (c >= range.low && c <= range.high) {
          inside = true;
          break;
        }
      }
      return inside != token.negated;
    }
    case Token::Kind::AnyRun:
      break;
  }
  return false;
}

bool GlobPattern::matches(std::string_view text) const {
  // Every token but "*" consumes exactly one character, so on a mismatch it is enough to
  // retry from the most recent "*", letting it swallow one more character; earlier stars
  // never need revisiting. That bounds the work by pattern length times text length.
  const std::u32string chars = decodeUtf8(text, IllFormedUtf8::KeepBytes).codePoints;
  const std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t starToken = npos;
  std::size_t starText = 0;
  while (t < chars.size()) {
    if (p < tokens_.size() && tokens_[p].kind == Token::Kind::AnyRun) {
      starToken = p++;
      starText = t;
    } else if (p < tokens_.size() && matchesOne(tokens_[p], chars[t])) {
      ++p;
      ++t;
    } else if (starToken != npos) {
      p = starToken + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (p < tokens_.size() && tokens_[p].kind == Token::Kind::AnyRun) ++p;
  return p == tokens_.size();
}

}  // namespace tesvine
