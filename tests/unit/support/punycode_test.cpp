#include "support/punycode.h"

#include <gtest/gtest.h>

#include <string>

namespace tesvine {
namespace {

struct PunycodeCase {
  std::u32string decoded;
  std::string encoded;
};

TEST(Punycode, EncodesAndDecodesKnownLabels) {
  const PunycodeCase cases[] = {
      {U"m\u00fcnchen", "mnchen-3ya"},
      {U"b\u00fccher", "bcher-kva"},
      {U"\u00fc", "tda"},
      {U"\U0001F4A9", "ls8h"},
      {U"\u4ed6\u4eec\u4e3a\u4ec0\u4e48\u4e0d\u8bf4\u4e2d\u6587", "ihqwcrb4cv8a8dqg056pqjye"},
      {U"\u0644\u064a\u0647\u0645\u0627\u0628\u062a\u0643\u0644\u0645\u0648\u0634\u0639\u0631"
       U"\u0628\u064a\u061f",
       "egbpdaj6bu4bxfgehfvwxn"},
      {U"3\u5e74B\u7d44\u91d1\u516b\u5148\u751f", "3B-ww4c5e180e575a65lsy2b"},
      {U"abc", "abc-"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(punycode::encode(c.decoded), c.encoded) << c.encoded;
    EXPECT_EQ(punycode::decode(c.encoded), c.decoded) << c.encoded;
  }
  // Digits are case-insensitive on the way in; basic letters keep their case.
  EXPECT_EQ(punycode::decode("MNCHEN-3YA"), U"M\u00fcNCHEN");
}

TEST(Punycode, LongLabelsRoundTrip) {
  // Repeated and interleaved code points exercise the insertion bookkeeping.
  std::u32string label;
  for (char32_t i = 0; i < 6000; ++i) {
    label.push_back(i % 7 == 0 ? U'a' + i % 26 : 0x4E00 + (i * 7919) % 3001);
  }
  auto encoded = punycode::encode(label);
  ASSERT_TRUE(encoded);
  EXPECT_EQ(punycode::decode(*encoded), label);
}

TEST(Punycode, RejectsMalformedInput) {
  const char* const cases[] = {
      "mnchen-3y!",       // not a base-36 digit
      "mnchen-3y",        // a number cut short
      "-3ya",             // a delimiter with nothing before it is no digit
      "m\xc3\xbc-3ya",    // non-ASCII before the delimiter
      "zzzzzzzzzzzzzzz",  // the arithmetic overflows
      "99999999",         // beyond U+10FFFF
      "ib9b",             // a lone surrogate
  };
  for (const char* input : cases) {
    EXPECT_FALSE(punycode::decode(input)) << input;
  }
}

}  // namespace
}  // namespace tesvine
