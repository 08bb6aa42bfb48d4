#pragma once
// Shell-style glob patterns for window and web-view labels: "*", "?" and "[...]" classes
// (ranges, "!" or "^" negation, a "]" first in a class is literal), a backslash takes the
// next character literally. Matched against the whole text, case-sensitively, by code point
// (bytes that are not valid UTF-8 stand for themselves).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace tesvine {

class GlobPattern {
 public:
  // Fails on a malformed pattern, such as an unclosed "[".
  static Result<GlobPattern> parse(std::string_view pattern);
  bool matches(std::string_view text) const;
  const std::string& text() const { return pattern_; }

 private:
  struct Range {
    char32_t low;
    char32_t high;
  };
  struct Token {
    enum class Kind { Literal, AnyOne, AnyRun, Class };
    Kind kind;
    char32_t literal = 0;
    bool negated = false;
    std::vector<Range> ranges;
  };

  bool matchesOne(const Token& token, char32_t c) const;

  std::string pattern_;
  std::vector<Token> tokens_;
};

}  // namespace tesvine
