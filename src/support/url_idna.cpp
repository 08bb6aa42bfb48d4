/*
 * Turns a domain given as code points into the ASCII form used in URLs. Each code point is first
 * mapped (lowercased, replaced, dropped or refused) into one buffer, which is then split at dots.
 * An ASCII label is copied, a label with other characters is Punycode-encoded behind "xn--", and a
 * label that already has that prefix is decoded only to check it. The check runs the decoded text
 * through the same mapping, so both spellings of a label answer to one set of rules. A single
 * refused code point or label fails the whole domain.
 */
#include "support/url_idna.h"

#include <algorithm>
#include <array>
#include <vector>

#include "support/punycode.h"
#include "support/url_code_points.h"
#include "support/utf8.h"

namespace tesvine::url_internal {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Both ends of a range are inclusive. The scan is linear, so the tables need no particular order.
bool inRanges(char32_t c, const auto& ranges) {
  return std::any_of(std::begin(ranges), std::end(ranges),
                     [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// Code points that mapping drops (soft hyphen, zero-width space, variation selectors...).
constexpr Range kIgnored[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F},   {0x180B, 0x180D},   {0x180F, 0x180F},
    {0x200B, 0x200B}, {0x2060, 0x2060},   {0x2064, 0x2064},   {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF}, {0x1BCA0, 0x1BCA3}, {0xE0100, 0xE01EF},
};

// Code points that mapping disallows outright.
constexpr Range kDisallowed[] = {
    {0x0080, 0x009F}, {0x061C, 0x061C},   {0x1680, 0x1680},   {0x200E, 0x200F},    {0x2028, 0x202E},
    {0x2061, 0x2063}, {0x2066, 0x206F},   {0xD800, 0xDFFF},   {0xE000, 0xF8FF},    {0xFDD0, 0xFDEF},
    {0xFFF9, 0xFFFD}, {0x1D173, 0x1D17A}, {0xE0000, 0xE00FF}, {0xE01F0, 0x10FFFF},
};

// Blocks of compatibility characters that the real table maps to other text; without
// that table they cannot be mapped faithfully, so they are refused.
constexpr Range kUnmappable[] = {
    {0x02B0, 0x02B8},   {0x1D2C, 0x1D6A},   {0x2070, 0x209F},   {0x2100, 0x218F}, {0x2460, 0x24FF},
    {0x2C7C, 0x2C7D},   {0x3200, 0x33FF},   {0xF900, 0xFAFF},   {0xFB00, 0xFB4F}, {0xFB50, 0xFDCF},
    {0xFDF0, 0xFDFF},   {0xFE10, 0xFE1F},   {0xFE30, 0xFE6F},   {0xFE70, 0xFEFE}, {0xFF00, 0xFFEF},
    {0x1D400, 0x1D7FF}, {0x1F100, 0x1F1E5}, {0x2F800, 0x2FA1F},
};

// Unassigned code points inside the mathematical letter styles.
constexpr char32_t kMathLetterHoles[] = {
    0x1D455, 0x1D49D, 0x1D4A0, 0x1D4A1, 0x1D4A3, 0x1D4A4, 0x1D4A7, 0x1D4A8,
    0x1D4AD, 0x1D4BA, 0x1D4BC, 0x1D4C4, 0x1D506, 0x1D50B, 0x1D50C, 0x1D515,
    0x1D51D, 0x1D53A, 0x1D53F, 0x1D545, 0x1D547, 0x1D548, 0x1D549, 0x1D551,
};

// Combining marks that may not open a label (the common combining blocks only).
constexpr Range kCombiningMarks[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F},
};

constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;

// The mask ignores the plane and the lowest bit, so the last two code points of every plane match,
// such as U+FFFE and U+1FFFF. The block U+FDD0 to U+FDEF is covered by kDisallowed instead.
bool isNoncharacter(char32_t c) {
  return (c & 0xFFFE) == 0xFFFE;
}

bool isSpaceLike(char32_t c) {
  return c == 0x00A0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Parity is counted from `first`, not from zero, so `first` must itself be a capital whose small
// letter directly follows it.
bool isEvenUpperPair(char32_t c, char32_t first, char32_t last) {
  return c >= first && c <= last && (c - first) % 2 == 0;
}

// Mapped also covers a code point that was dropped: nothing is appended, yet the domain goes on.
enum class Mapping { Mapped, Disallowed };

// Maps one Latin-1 supplement code point (U+00A0 to U+00FF) into `out`.
void mapLatin1(char32_t c, std::u32string& out) {
  switch (c) {
    case 0xA8:
      out += U" \u0308";
      return;
    case 0xAA:
      out += U'a';
      return;
    case 0xAF:
      out += U" \u0304";
      return;
    case 0xB2:
      out += U'2';
      return;
    case 0xB3:
      out += U'3';
      return;
    case 0xB4:
      out += U" \u0301";
      return;
    case 0xB5:
      out += U'\u03BC';
      return;
    case 0xB8:
      out += U" \u0327";
      return;
    case 0xB9:
      out += U'1';
      return;
    case 0xBA:
      out += U'o';
      return;
    case 0xBC:
      out += U"1\u20444";
      return;
    case 0xBD:
      out += U"1\u20442";
      return;
    case 0xBE:
      out += U"3\u20444";
      return;
    default:
      break;
  }
  // Capitals sit 0x20 below their small letters, so U+00C9 becomes U+00E9. U+00D7, the
  // multiplication sign, lies among them but has no case.
  if ((c >= 0xC0 && c <= 0xDE) && c != 0xD7) {
    out += static_cast<char32_t>(c + 0x20);
  } else {
    out += c;
  }
}

// Maps Latin Extended-A (U+0100 to U+017F); lowercase letters stay as they are.
void mapLatinExtendedA(char32_t c, std::u32string& out) {
  switch (c) {
    case 0x0130:
      out += U"i\u0307";
      return;
    case 0x0132:
    case 0x0133:
      out += U"ij";
      return;
    case 0x013F:
    case 0x0140:
      out += U"l\u00B7";
      return;
    case 0x0149:
      out += U"\u02BCn";
      return;
    case 0x0178:
      out += U'\u00FF';
      return;
    case 0x017F:
      out += U's';
      return;
    default:
      break;
  }
  // Capitals are even in some stretches and odd in others, hence the separate ranges: U+0100
  // becomes U+0101, but U+0141 becomes U+0142. U+0138 falls between two ranges and stays.
  const bool upper = isEvenUpperPair(c, 0x0100, 0x012F) || isEvenUpperPair(c, 0x0134, 0x0137) ||
                     (c >= 0x0139 && c <= 0x0148 && (c - 0x0139) % 2 == 0) ||
                     isEvenUpperPair(c, 0x014A, 0x0177) ||
                     (c >= 0x0179 && c <= 0x017E && (c - 0x0179) % 2 == 0);
  out += upper ? c + 1 : c;
}

// Lowercases the scripts whose case pairs follow simple patterns; other code points stay.
char32_t simpleLowercase(char32_t c) {
  // Greek capitals.
  if (c == 0x0386) return 0x03AC;
  if (c >= 0x0388 && c <= 0x038A) return c + 0x25;
  if (c == 0x038C) return 0x03CC;
  if (c == 0x038E || c == 0x038F) return c + 0x3F;
  // U+03A2 is left out because no capital is assigned there.
  if ((c >= 0x0391 && c <= 0x03A1) || (c >= 0x03A3 && c <= 0x03AB)) return c + 0x20;
  // Cyrillic capitals.
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
  if (isEvenUpperPair(c, 0x0460, 0x0481) || isEvenUpperPair(c, 0x048A, 0x04BF) ||
      isEvenUpperPair(c, 0x04D0, 0x052F)) {
    return c + 1;
  }
  // Armenian capitals.
  if (c >= 0x0531 && c <= 0x0556) return c + 0x30;
  // Latin Extended Additional.
  if (isEvenUpperPair(c, 0x1E00, 0x1E95) || isEvenUpperPair(c, 0x1EA0, 0x1EFF)) return c + 1;
  return c;
}

// Maps the mathematical alphanumeric letters and digits that stand for plain ASCII.
std::optional<char32_t> mapMathAlphanumeric(char32_t c) {
  if (c >= 0x1D400 && c <= 0x1D6A3) {
    // The arithmetic below would give a hole a letter like any other position, so holes must be
    // caught first.
    if (std::find(std::begin(kMathLetterHoles), std::end(kMathLetterHoles), c) !=
        std::end(kMathLetterHoles)) {
      return std::nullopt;
    }
    // Each style has 26 capitals followed by 26 small letters, and both cases fold to lowercase.
    // U+1D44F has offset 79; 79 % 52 is 27, and 27 % 26 is 1, giving "b".
    return U'a' + (c - 0x1D400) % 52 % 26;
  }
  if (c == 0x1D6A4) return 0x0131;
  if (c == 0x1D6A5) return 0x0237;
  // The digit styles follow each other in tens: U+1D7D9 has offset 11, and 11 % 10 gives "1".
  if (c >= 0x1D7CE && c <= 0x1D7FF) return U'0' + (c - 0x1D7CE) % 10;
  return std::nullopt;
}

// Appends the mapping of `c` to `out` without clearing it. The order of the tests matters:
// full-width forms, the half-width dot U+FF61 and the mathematical letters also lie inside
// kUnmappable, so they must be handled before that table is consulted.
Mapping mapCodePoint(char32_t c, std::u32string& out) {
  if (c < 0x80) {
    out += toAsciiLower(c);
    return Mapping::Mapped;
  }
  if (inRanges(c, kIgnored)) return Mapping::Mapped;
  if (inRanges(c, kDisallowed) || isNoncharacter(c)) return Mapping::Disallowed;
  if (c == 0x3002 || c == 0xFF0E || c == 0xFF61) {
    out += U'.';
    return Mapping::Mapped;
  }
  if (c >= 0xFF01 && c <= 0xFF5E) {
    // Full-width forms mirror ASCII at a fixed distance: U+FF21 minus 0xFEE0 is 0x41, "A", which
    // is then lowercased to "a".
    out += toAsciiLower(c - 0xFEE0);
    return Mapping::Mapped;
  }
  if (isSpaceLike(c)) {
    // Maps to a space, which no domain may hold.
    out += U' ';
    return Mapping::Mapped;
  }
  if (c >= 0x1D400 && c <= 0x1D7FF) {
    if (auto mapped = mapMathAlphanumeric(c)) {
      out += *mapped;
      return Mapping::Mapped;
    }
    return Mapping::Disallowed;
  }
  if (inRanges(c, kUnmappable)) return Mapping::Disallowed;
  // Without this test the joiners would reach simpleLowercase and pass through unchanged.
  if (c == kZeroWidthNonJoiner || c == kZeroWidthJoiner) return Mapping::Disallowed;
  if (c <= 0xFF) {
    mapLatin1(c, out);
  } else if (c <= 0x017F) {
    mapLatinExtendedA(c, out);
  } else {
    out += simpleLowercase(c);
  }
  return Mapping::Mapped;
}

bool isAscii(std::u32string_view text) {
  return std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x80; });
}

bool startsWithAcePrefix(std::u32string_view label) {
  return label.size() >= 4 && label.substr(0, 4) == U"xn--";
}

// A label that Punycode decoding produced must already be in mapped form: decoding may
// not smuggle in what mapping would have changed or refused.
bool isValidDecodedLabel(std::u32string_view label) {
  // An all-ASCII result had no need of Punycode, and accepting it would give one label two
  // spellings.
  if (label.empty() || isAscii(label) || startsWithAcePrefix(label)) return false;
  if (inRanges(label.front(), kCombiningMarks)) return false;
  std::u32string mapped;
  for (char32_t c : label) {
    mapped.clear();
    if (c == '.' || mapCodePoint(c, mapped) == Mapping::Disallowed) return false;
    // The label must map to itself, one character to one. U+00C9 fails because it maps to U+00E9,
    // and U+00AD fails because it maps to nothing.
    if (mapped.size() != 1 || mapped.front() != c) return false;
  }
  return true;
}

// The views point into `domain`, which must outlive them. Empty labels are kept: "a." gives "a"
// and "", and an empty domain gives one empty label.
std::vector<std::u32string_view> splitLabels(std::u32string_view domain) {
  std::vector<std::u32string_view> labels;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = domain.find(U'.', start);
    labels.push_back(domain.substr(start, dot == std::u32string_view::npos ? dot : dot - start));
    if (dot == std::u32string_view::npos) break;
    start = dot + 1;
  }
  return labels;
}

}  // namespace

std::optional<std::string> domainToAscii(std::u32string_view domain) {
  std::u32string mapped;
  mapped.reserve(domain.size());
  // Mapping must finish before the split, since other dots such as U+3002 only become separators
  // here.
  for (char32_t c : domain) {
    if (mapCodePoint(c, mapped) == Mapping::Disallowed) return std::nullopt;
  }

  std::string result;
  bool first = true;
  for (std::u32string_view label : splitLabels(mapped)) {
    // A flag rather than a test for an empty `result` keeps the dot after an empty first label.
    if (!first) result.push_back('.');
    first = false;
    if (startsWithAcePrefix(label)) {
      if (!isAscii(label)) return std::nullopt;
      const std::string ascii = encodeUtf8(label);
      auto decoded = punycode::decode(std::string_view(ascii).substr(4));
      if (!decoded || !isValidDecodedLabel(*decoded)) return std::nullopt;
      result += ascii;
      continue;
    }
    // Empty labels count as ASCII and leave here too, so `label.front()` below has a character to
    // read.
    if (isAscii(label)) {
      result += encodeUtf8(label);
      continue;
    }
    if (inRanges(label.front(), kCombiningMarks)) return std::nullopt;
    auto encoded = punycode::encode(label);
    if (!encoded) return std::nullopt;
    result += "xn--";
    result += *encoded;
  }
  // Reached when mapping dropped everything, as for a lone soft hyphen.
  if (result.empty()) return std::nullopt;
  return result;
}

}  // namespace tesvine::url_internal
