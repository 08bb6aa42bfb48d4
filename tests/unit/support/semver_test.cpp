/*
 * Checks parsing, printing and ordering of semantic versions through tables of literal texts.
 * Accepted texts are split into numbers and identifier lists and then printed back, while rejected
 * ones must produce an exact message. The precedence tests build their operands with the helper
 * `v`, which reports a bad literal as a test failure, and compare them with `comparePrecedence`.
 * Equality is checked apart from precedence, because build metadata counts for the one and not for
 * the other.
 */
#include "support/semver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesvine {
namespace {

// The expected parts of one accepted text. `text` is both the input and the expected output of
// `toString`, so it has to be in the form the printer writes.
struct ValidCase {
  std::string text;
  std::uint64_t major, minor, patch;
  std::vector<std::string> preRelease;
  std::vector<std::string> build;
};

TEST(SemVerParse, AcceptsTheWholeGrammar) {
  // Identifiers stay text: `001` is kept with its zeros in build metadata, and `0a` is accepted in
  // a pre-release because the leading zero rule covers only identifiers made wholly of digits. The
  // last row is the largest value that fits in 64 bits.
  const std::vector<ValidCase> cases = {
      {"0.0.0", 0, 0, 0, {}, {}},
      {"0.2.0", 0, 2, 0, {}, {}},
      {"10.20.30", 10, 20, 30, {}, {}},
      {"1.0.0-alpha", 1, 0, 0, {"alpha"}, {}},
      {"1.0.0-alpha.1", 1, 0, 0, {"alpha", "1"}, {}},
      {"1.0.0-0.3.7", 1, 0, 0, {"0", "3", "7"}, {}},
      {"1.0.0-x.7.z.92", 1, 0, 0, {"x", "7", "z", "92"}, {}},
      {"1.0.0-x-y-z.--", 1, 0, 0, {"x-y-z", "--"}, {}},
      {"1.0.0-0a.00a", 1, 0, 0, {"0a", "00a"}, {}},
      {"1.0.0+20130313144700", 1, 0, 0, {}, {"20130313144700"}},
      {"1.0.0+001.0-x", 1, 0, 0, {}, {"001", "0-x"}},
      {"1.0.0-beta+exp.sha.5114f85", 1, 0, 0, {"beta"}, {"exp", "sha", "5114f85"}},
      {"1.0.0-rc.1+build-1.2", 1, 0, 0, {"rc", "1"}, {"build-1", "2"}},
      {"18446744073709551615.0.1", 18446744073709551615ull, 0, 1, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = SemVer::parse(c.text);
    // Stops the test on a failed parse, since the lines below reach into the parsed value.
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->major, c.major);
    EXPECT_EQ(parsed->minor, c.minor);
    EXPECT_EQ(parsed->patch, c.patch);
    EXPECT_EQ(parsed->preRelease, c.preRelease);
    EXPECT_EQ(parsed->buildMetadata, c.build);
    EXPECT_EQ(parsed->toString(), c.text);
  }
}

TEST(SemVerParse, RejectsWithAReasonNamingTheFault) {
  // Each row pairs an input with the one reason reported for it. `1.2.3-+b` has an empty
  // pre-release before valid build metadata, an upper-case `V` is reported with the same
  // lower-case wording, and a non-ASCII character is named by its first byte alone, 0xC3 for the
  // pair C3 A9.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"01.2.3", "leading zero in major version"},
      {"1.02.3", "leading zero in minor version"},
      {"1.2.03", "leading zero in patch version"},
      {"", "empty text"},
      {"1", "missing minor version"},
      {"1.2", "missing patch version"},
      {"1.2.", "empty patch version"},
      {".1.2", "empty major version"},
      {"1..2", "empty minor version"},
      {"1.2.3.4", "more than three version numbers"},
      {"v1.2.3", "leading `v` is not allowed"},
      {"V1.2.3", "leading `v` is not allowed"},
      {" 1.2.3", "whitespace is not allowed"},
      {"1.2.3\n", "whitespace is not allowed"},
      {"1.x.3", "unexpected character `x` in minor version"},
      {"1.2.3-", "empty pre-release"},
      {"1.2.3+", "empty build metadata"},
      {"1.2.3-+b", "empty pre-release"},
      {"1.2.3-alpha..1", "empty pre-release identifier"},
      {"1.2.3-alpha.", "empty pre-release identifier"},
      {"1.2.3-01", "leading zero in numeric pre-release identifier `01`"},
      {"1.2.3-rc.00", "leading zero in numeric pre-release identifier `00`"},
      {"1.2.3-a_b", "unexpected character `_` in pre-release identifier"},
      {"1.2.3+a..b", "empty build metadata identifier"},
      {"1.2.3+a+b", "unexpected character `+` in build metadata identifier"},
      {"1.2.3-\xC3\xA9", "unexpected character byte 0xC3 in pre-release identifier"},
      {"18446744073709551616.0.0", "major version is too large"},
      {"0.0.99999999999999999999", "patch version is too large"},
  };
  for (const auto& [text, reason] : cases) {
    auto parsed = SemVer::parse(text);
    ASSERT_FALSE(parsed.ok()) << text;
    // The whole message is compared, including the input quoted as it stands, so a change of
    // wording in the parser must be made here too.
    EXPECT_EQ(parsed.error(), "invalid version `" + text + "`: " + reason);
  }
}

// Parses a literal that is expected to be valid. It returns a value, so it cannot use the fatal
// ASSERT macros; a bad literal is recorded as a failure and a default `SemVer` lets the caller go
// on.
SemVer v(const char* text) {
  auto parsed = SemVer::parse(text);
  EXPECT_TRUE(parsed.ok()) << parsed.error();
  return parsed.ok() ? parsed.value() : SemVer{};
}

TEST(SemVerPrecedence, FollowsTheStandardOrdering) {
  // Each entry ranks strictly below the next.
  const std::vector<const char*> ascending = {"0.9.99",
                                              "1.0.0-0",
                                              "1.0.0-9",
                                              "1.0.0-10",
                                              "1.0.0-99999999999999999999",
                                              "1.0.0-A",
                                              "1.0.0-alpha",
                                              "1.0.0-alpha.1",
                                              "1.0.0-alpha.beta",
                                              "1.0.0-beta",
                                              "1.0.0-beta.2",
                                              "1.0.0-beta.11",
                                              "1.0.0-rc.1",
                                              "1.0.0",
                                              "1.0.1",
                                              "1.1.0",
                                              "2.0.0",
                                              "10.0.0"};
  // Compares every entry with every entry, itself included, so both directions and the equal case
  // are covered: 18 entries give 324 comparisons.
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      // The position in the list is the rank, so comparing the indices gives the ordering expected
      // of the versions.
      auto expected = i <=> j;
      EXPECT_EQ(v(ascending[i]).comparePrecedence(v(ascending[j])), expected)
          << ascending[i] << " vs " << ascending[j];
    }
  }
}

TEST(SemVerPrecedence, IgnoresBuildMetadataButEqualityDoesNot) {
  auto plain = v("1.2.3-rc.1");
  auto built = v("1.2.3-rc.1+linux.5");
  EXPECT_EQ(plain.comparePrecedence(built), std::strong_ordering::equal);
  EXPECT_EQ(v("1.2.3+a").comparePrecedence(v("1.2.3+b")), std::strong_ordering::equal);
  // Equality sees the build metadata that precedence skips, so two versions can rank equal and
  // still be different values.
  EXPECT_FALSE(plain == built);
  EXPECT_TRUE(built == v("1.2.3-rc.1+linux.5"));
}

}  // namespace
}  // namespace tesvine
