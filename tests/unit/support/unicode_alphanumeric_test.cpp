#include "support/unicode_alphanumeric.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

#include "support/unicode_alphanumeric_table.h"

namespace tesvine {
namespace {

std::string hex(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

TEST(UnicodeAlphanumeric, LettersAndNumbersOfEveryScript) {
  const std::u32string_view alphanumeric[] = {
      U"09AZaz",                          // the ends of the ASCII runs
      U"\u00AA\u00E9\u0416\u0627\u4E2D",  // ordinal indicator, e acute, Cyrillic, Arabic, CJK
      U"\u0939\u093F",                    // a Devanagari letter and a vowel sign (spacing mark)
      U"\u0345\u24B6",                    // combining iota subscript, circled capital A
      U"\U00020000\U0003134A",            // supplementary ideographs, the last one listed
      U"\u0663\u0966\u216B\u00B2\u00BD",  // digits of other scripts, Roman twelve, two, half
  };
  const std::u32string_view other[] = {
      U"/:@[`{",                          // next to the ASCII runs
      U" .-_",                            // the name rule's marks are not letters
      U"\u094D\u0300",                    // virama, combining grave accent
      U"\u00AB\u00D7\u00A0\u3000\uFFFD",  // punctuation, symbols, spaces
      U"\U0003134B\U0001F600\U0010FFFF",  // unassigned, emoji, noncharacter
      U"'\"\\\n\r\u2028\u2029",           // what would end or escape a quoted literal
  };
  for (auto text : alphanumeric) {
    for (char32_t c : text) EXPECT_TRUE(isUnicodeAlphanumeric(c)) << hex(c);
  }
  for (auto text : other) {
    for (char32_t c : text) EXPECT_FALSE(isUnicodeAlphanumeric(c)) << hex(c);
  }
  // NUL, and values that are not code points.
  for (char32_t c : {0x0u, 0xD800u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(isUnicodeAlphanumeric(c)) << hex(c);
  }
}

// The lookup is a binary search: it needs the ranges sorted, non-empty and apart.
TEST(UnicodeAlphanumeric, TableIsSortedAndDisjoint) {
  using unicode_data::kAlphanumericRanges;
  for (auto range = std::begin(kAlphanumericRanges); range != std::end(kAlphanumericRanges);
       ++range) {
    ASSERT_LE(range->first, range->last) << hex(range->first);
    if (range != std::begin(kAlphanumericRanges)) {
      ASSERT_LT(std::prev(range)->last + 1, range->first) << hex(range->first);
    }
    EXPECT_TRUE(isUnicodeAlphanumeric(range->first)) << hex(range->first);
    EXPECT_TRUE(isUnicodeAlphanumeric(range->last)) << hex(range->last);
    EXPECT_FALSE(isUnicodeAlphanumeric(range->last + 1)) << hex(range->last + 1);
  }
}

}  // namespace
}  // namespace tesvine
