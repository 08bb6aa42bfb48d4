/*
 * Checks the glob patterns: which texts they match, which patterns are refused and with what
 * message, and that many stars do not make matching explode. A pattern is parsed once into an
 * object that can then be matched against several texts.
 */
#include "support/glob.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesvine {
namespace {

struct MatchCase {
  const char* pattern;
  const char* text;
  bool matches;
};

TEST(GlobPattern, MatchesWholeTextCaseSensitively) {
  // A pattern must cover the whole text, and "?" takes one character, not one byte. Inside
  // brackets, "]" is a plain member when it comes first, and "-" when it comes first or last; "!"
  // or "^" at the start inverts the set. A backslash makes the next character literal, inside
  // brackets and outside.
  const std::vector<MatchCase> cases = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"main", "xmain", false},
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      {"*", "any/label:with_parts", true},
      {"ma*", "ma", true},
      {"ma*", "main", true},
      {"*in", "main", true},
      {"*in", "mains", false},
      {"m*n", "mn", true},
      {"m*n", "main", true},
      {"m*n", "mainx", false},
      {"*a*b*", "xxaxxbxx", true},
      {"*a*b*", "xxbxxaxx", false},
      {"a**b", "ab", true},
      {"?", "a", true},
      {"?", "", false},
      {"?", "ab", false},
      {"m??n", "main", true},
      {"m??n", "man", false},
      {"?", "\xC3\xA9", true},  // one character, two bytes
      {"??", "\xC3\xA9", false},
      {"?", "\xFF", true},  // a stray byte is one character
      {"\xC3\xA9", "\xC3\xA9", true},
      {"window-[0-9]", "window-7", true},
      {"window-[0-9]", "window-a", false},
      {"window-[0-9]", "window-", false},
      {"[a-cx]", "b", true},
      {"[a-cx]", "x", true},
      {"[a-cx]", "d", false},
      {"[a-c]", "B", false},
      {"[!a-c]", "d", true},
      {"[!a-c]", "b", false},
      {"[^a-c]", "d", true},
      {"[^a-c]", "a", false},
      {"[]]", "]", true},
      {"[]a]", "a", true},
      {"[!]]", "]", false},
      {"[!]]", "x", true},
      {"[a-]", "-", true},
      {"[-a]", "-", true},
      {"[a-]", "b", false},
      {"[*?]", "*", true},
      {"[*?]", "x", false},
      {"[\\]]", "]", true},
      {"[\\!a]", "!", true},
      {"[[]", "[", true},
      {"]", "]", true},
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"\\?", "?", true},
      {"\\[", "[", true},
      {"\\a", "a", true},
      {"\\\\", "\\", true},
      {"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true},
      {"[\xC3\xA0-\xC3\xBF]", "a", false},
  };
  for (const auto& c : cases) {
    auto glob = GlobPattern::parse(c.pattern);
    ASSERT_TRUE(glob.ok()) << c.pattern << ": " << glob.error();
    EXPECT_EQ(glob->matches(c.text), c.matches) << c.pattern << " on " << c.text;
    // The pattern is kept as written, with its escapes.
    EXPECT_EQ(glob->text(), c.pattern);
  }
}

TEST(GlobPattern, RejectsMalformedPatterns) {
  // In "[]" and "[!]" the bracket counts as the first member, so nothing closes the set; in
  // "[a\\]" the closing bracket is escaped. A range must run upwards, which "[z-a]" does not.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[", "unclosed `[`"},
      {"main[", "unclosed `[`"},
      {"[a-z", "unclosed `[`"},
      {"[]", "unclosed `[`"},
      {"[!]", "unclosed `[`"},
      {"[^", "unclosed `[`"},
      {"[a\\]", "unclosed `[`"},
      {"[a\\", "unclosed `[`"},
      {"abc\\", "unfinished escape at the end"},
      {"[z-a]", "range out of order in `[`...`]`"},
  };
  for (const auto& [pattern, reason] : cases) {
    auto glob = GlobPattern::parse(pattern);
    ASSERT_FALSE(glob.ok()) << pattern;
    // The message quotes the whole pattern before the reason, so the user can tell which one was
    // refused.
    EXPECT_EQ(glob.error(), "invalid glob pattern `" + pattern + "`: " + reason);
  }
}

TEST(GlobPattern, ManyStarsAgainstALongNearMissStillAnswer) {
  // Naive backtracking would try on the order of 4000^20 splits here.
  std::string pattern;
  // Builds twenty "*a" parts and a final "*b", so a text needs at least twenty letters a followed
  // by a b at its very end.
  for (int i = 0; i < 20; ++i) pattern += "*a";
  pattern += "*b";
  auto glob = GlobPattern::parse(pattern);
  ASSERT_TRUE(glob.ok());
  const std::string text(4000, 'a');
  EXPECT_FALSE(glob->matches(text));
  // One b at the end is enough to turn the same text into a match, so the refusal above comes from
  // the missing b and not from giving up early.
  EXPECT_TRUE(glob->matches(text + "b"));
}

}  // namespace
}  // namespace tesvine
