#pragma once
// Shell-style glob patterns for window and web-view labels: "*", "?" and "[...]" classes
// (ranges, "!" or "^" negation), matched against the whole text, case-sensitively.

#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace tesvine {

class GlobPattern {
 public:
  // Fails on a malformed pattern, such as an unclosed "[".
  static Result<GlobPattern> parse(std::string_view pattern);
  bool matches(std::string_view text) const;
  const std::string& text() const { return pattern_; }

 private:
  std::string pattern_;
};

}  // namespace tesvine
