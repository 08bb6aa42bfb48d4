/*
 * Checks UTF-8 decoding under three policies for ill-formed input, together with encoding and
 * repair. One table holds the expected code points for stopping, replacing and keeping bytes, and
 * a loop decodes the same input once per policy. Repair is then compared both with literal bytes
 * and with decoding by replacement followed by encoding, so the two routes cannot drift apart.
 * Expected results for kept bytes are built with `stray`.
 */
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tesvine {
namespace {

constexpr char32_t R = kReplacementCharacter;
// The value that stands for a kept ill-formed byte. Adding the byte to a fixed base keeps
// different bytes distinct, so 0xC0 and 0xAF remain recognisable in the output.
constexpr char32_t stray(unsigned char byte) {
  return kStrayByteBase + byte;
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u32string stop;  // what Stop yields before the first ill-formed sequence
  // One replacement per maximal ill-formed subsequence, not per byte: F0 9F 98 at the end of the
  // input is a valid beginning and gives one, while ED A0 80 gives three because A0 may not follow
  // ED.
  std::u32string replace;
  // Unlike `replace`, this has one entry for every ill-formed byte, so the truncated F0 9F 98
  // gives three.
  std::u32string keepBytes;
};

// Each ill-formed case is read by all three policies, so a change to where a maximal
// ill-formed subsequence ends shows in the replaced and the kept form alike.
TEST(Utf8, EachPolicyReadsTheSameSequences) {
  const std::vector<DecodeCase> cases = {
      {"empty", "", U"", U"", U""},
      {"every length", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600",
       U"a\u00E9\u20AC\U0001F600", U"a\u00E9\u20AC\U0001F600"},
      {"bounds", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       U"\x7F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF",
       U"\x7F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF",
       U"\x7F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"},
      {"lone continuation", "a\x80z", U"a", {U'a', R, U'z'}, {U'a', stray(0x80), U'z'}},
      {"overlong two-byte lead", "\xC0\xAF", U"", {R, R}, {stray(0xC0), stray(0xAF)}},
      {"overlong three-byte",
       "\xE0\x80\xAF",
       U"",
       {R, R, R},
       {stray(0xE0), stray(0x80), stray(0xAF)}},
      {"encoded surrogate",
       "\xED\xA0\x80",
       U"",
       {R, R, R},
       {stray(0xED), stray(0xA0), stray(0x80)}},
      {"past U+10FFFF",
       "\xF4\x90\x80\x80",
       U"",
       {R, R, R, R},
       {stray(0xF4), stray(0x90), stray(0x80), stray(0x80)}},
      {"lead past F4", "\xF5\x80", U"", {R, R}, {stray(0xF5), stray(0x80)}},
      {"truncated at the end",
       "x\xF0\x9F\x98",
       U"x",
       {U'x', R},
       {U'x', stray(0xF0), stray(0x9F), stray(0x98)}},
      {"truncated before a new lead",
       "\xE2\x82\xC3\xA9",
       U"",
       {R, U'\u00E9'},
       {stray(0xE2), stray(0x82), U'\u00E9'}},
      {"truncated before ASCII",
       "\xF0\x9F"
       "a",
       U"",
       {R, U'a'},
       {stray(0xF0), stray(0x9F), U'a'}},
      {"0xFF", "\xFF", U"", {R}, {stray(0xFF)}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Derived from the expected text: a replacement character appears there only if the input is
    // ill-formed. A row with a genuine, correctly encoded U+FFFD would break this.
    const bool wellFormed = c.replace.find(R) == std::u32string::npos;
    const struct {
      IllFormedUtf8 policy;
      const std::u32string& expected;
    } runs[] = {{IllFormedUtf8::Stop, c.stop},
                {IllFormedUtf8::Replace, c.replace},
                {IllFormedUtf8::KeepBytes, c.keepBytes}};
    for (const auto& run : runs) {
      SCOPED_TRACE(static_cast<int>(run.policy));
      const DecodedUtf8 decoded = decodeUtf8(c.bytes, run.policy);
      EXPECT_EQ(decoded.codePoints, run.expected);
      // The flag describes the input and not the policy, so the same answer is expected from all
      // three runs.
      EXPECT_EQ(decoded.wellFormed, wellFormed);
    }
  }
}

TEST(Utf8, RepairKeepsWellFormedBytesAndReplacesEachIllFormedRun) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"plain \xC3\xA9\xF0\x9F\x98\x80", "plain \xC3\xA9\xF0\x9F\x98\x80"},
      {"a\x80z", "a\xEF\xBF\xBDz"},
      {"\xE2\x82\xC3\xA9", "\xEF\xBF\xBD\xC3\xA9"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"x\xF0\x9F\x98", "x\xEF\xBF\xBD"},
      {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
  };
  for (const auto& [bytes, repaired] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(repairUtf8(bytes), repaired);
    // Ties repair to the decoder: both must agree on where each ill-formed run ends.
    EXPECT_EQ(repairUtf8(bytes), encodeUtf8(decodeUtf8(bytes, IllFormedUtf8::Replace).codePoints));
  }
}

TEST(Utf8, EncodingWritesWhatIsNotACodePointAsReplacement) {
  EXPECT_EQ(encodeUtf8(U"a\u00E9\u20AC\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // Two surrogates, the first value past U+10FFFF and a kept byte. None of them is a code point,
  // so each is written as EF BF BD; bytes kept by the decoder do not come back through this
  // encoder.
  const std::u32string notCodePoints = {0xD800, 0xDFFF, 0x110000, stray(0x80)};
  EXPECT_EQ(encodeUtf8(notCodePoints), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tesvine
