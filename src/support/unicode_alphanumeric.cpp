#include "support/unicode_alphanumeric.h"

#include <algorithm>
#include <iterator>

#include "support/unicode_alphanumeric_table.h"

namespace tesvine {

bool isUnicodeAlphanumeric(char32_t codePoint) {
  using unicode_data::CodePointRange;
  using unicode_data::kAlphanumericRanges;
  // The first range that starts after the code point; the one before it is the only
  // candidate that can hold it.
  const auto after =
      std::upper_bound(std::begin(kAlphanumericRanges), std::end(kAlphanumericRanges), codePoint,
                       [](char32_t c, const CodePointRange& range) { return c < range.first; });
  if (after == std::begin(kAlphanumericRanges)) return false;
  return codePoint <= std::prev(after)->last;
}

}  // namespace tesvine
