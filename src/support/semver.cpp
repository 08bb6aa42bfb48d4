/*
 * Turns version text into a SemVer and back, and ranks two versions. Parsing first cuts the text
 * into core, pre-release and build metadata, then checks each part with helpers that return a
 * reason on failure and nullopt on success; SemVer::parse wraps the first reason in an Error.
 * Comparison leans on what parsing enforces: numeric pre-release identifiers carry no leading
 * zeros and no identifier is empty, so numerals of any length can be ranked as strings without
 * converting them.
 */
#include "support/semver.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace tesvine {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isIdentifierChar(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Also true for empty text, so the answer only means "numeric" for a non-empty identifier;
// parseIdentifiers rejects empty ones before it asks.
bool allDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), isDigit);
}

bool isWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Quotes visible ASCII and spells any other byte in hex, so the message stays printable: the byte
// E9 reads as "byte 0xE9". The unsigned cast keeps bytes above 0x7F from turning into negative
// indexes into kHex.
std::string describeChar(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x21 && byte <= 0x7e) return "`" + std::string(1, c) + "`";
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 0xF];
}

// Reasons are phrased to follow "invalid version `<text>`: ".
std::optional<std::string> parseCoreNumber(std::string_view digits, std::string_view name,
                                           std::uint64_t& out) {
  if (digits.empty()) return "empty " + std::string(name) + " version";
  for (char c : digits) {
    if (!isDigit(c)) {
      return "unexpected character " + describeChar(c) + " in " + std::string(name) + " version";
    }
  }
  // A lone 0 is a valid number, while 01 is not.
  if (digits.size() > 1 && digits.front() == '0') {
    return "leading zero in " + std::string(name) + " version";
  }
  std::uint64_t value = 0;
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  for (char c : digits) {
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so value * 10 + digit cannot wrap. At value 1844674407370955161 a
    // digit 5 still fits and gives 2^64 - 1; a digit 6 lowers the bound to 1844674407370955160 and
    // is refused.
    if (value > (kMax - digit) / 10) return std::string(name) + " version is too large";
    value = value * 10 + digit;
  }
  out = value;
  return std::nullopt;
}

// Appends to out as it goes, so after a failure the identifiers before the bad one are still
// there. SemVer::parse copes by dropping the whole version.
std::optional<std::string> parseIdentifiers(std::string_view text, bool preRelease,
                                            std::vector<std::string>& out) {
  const std::string kind = preRelease ? "pre-release identifier" : "build metadata identifier";
  std::string_view rest = text;
  while (true) {
    auto dot = rest.find('.');
    // Without a further dot, find returns npos and substr takes the whole rest. A trailing dot
    // leaves an empty rest, which the next round reports as an empty identifier.
    auto id = rest.substr(0, dot);
    if (id.empty()) return "empty " + kind;
    for (char c : id) {
      if (!isIdentifierChar(c)) {
        return "unexpected character " + describeChar(c) + " in " + kind;
      }
    }
    // Only pre-release identifiers are compared as numbers, so only they must be canonical.
    if (preRelease && id.size() > 1 && id.front() == '0' && allDigits(id)) {
      return "leading zero in numeric " + kind + " `" + std::string(id) + "`";
    }
    out.emplace_back(id);
    if (dot == std::string_view::npos) return std::nullopt;
    rest = rest.substr(dot + 1);
  }
}

// The order of the checks decides which reason is reported: whitespace anywhere in the text wins
// over a malformed number. May leave v partly filled on failure.
std::optional<std::string> parseInto(std::string_view text, SemVer& v) {
  if (text.empty()) return "empty text";
  if (std::any_of(text.begin(), text.end(), isWhitespace)) return "whitespace is not allowed";
  if (text.front() == 'v' || text.front() == 'V') return "leading `v` is not allowed";

  // Core numbers hold neither "-" nor "+", so the first "+" starts the build metadata and
  // the first "-" before it starts the pre-release.
  std::string_view core = text;
  std::optional<std::string_view> pre;
  std::optional<std::string_view> build;
  // The plus has to be cut off before looking for a hyphen: in 1.0.0+a-b the hyphen belongs to the
  // build metadata and starts no pre-release.
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    build = core.substr(plus + 1);
    core = core.substr(0, plus);
  }
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    pre = core.substr(dash + 1);
    core = core.substr(0, dash);
  }

  static constexpr std::string_view kNames[] = {"major", "minor", "patch"};
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  std::optional<std::string_view> rest = core;
  for (std::size_t i = 0; i < 3; ++i) {
    if (!rest) return "missing " + std::string(kNames[i]) + " version";
    auto dot = rest->find('.');
    auto number = rest->substr(0, dot);
    rest = dot == std::string_view::npos ? std::nullopt : std::optional(rest->substr(dot + 1));
    if (auto err = parseCoreNumber(number, kNames[i], *fields[i])) return err;
  }
  if (rest) return "more than three version numbers";

  if (pre) {
    if (pre->empty()) return "empty pre-release";
    if (auto err = parseIdentifiers(*pre, true, v.preRelease)) return err;
  }
  if (build) {
    if (build->empty()) return "empty build metadata";
    if (auto err = parseIdentifiers(*build, false, v.buildMetadata)) return err;
  }
  return std::nullopt;
}

// Numeric identifiers rank below those with a letter or hyphen, so 99 comes before a. Two numerals
// compare by length first, which puts 9 before 10 where plain text order would not.
std::strong_ordering compareIdentifier(const std::string& a, const std::string& b) {
  bool aNumeric = allDigits(a);
  bool bNumeric = allDigits(b);
  if (aNumeric && bNumeric) {
    // Canonical numerals of any length: the longer one is larger, else compare digit-wise.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (aNumeric) return std::strong_ordering::less;
  if (bNumeric) return std::strong_ordering::greater;
  // Byte order, so upper-case letters sort before lower-case ones.
  return a.compare(b) <=> 0;
}

// Places dots by whether anything has been written yet, which relies on the first identifier being
// non-empty.
std::string joinDotted(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += '.';
    out += part;
  }
  return out;
}

}  // namespace

Result<SemVer> SemVer::parse(std::string_view text) {
  SemVer version;
  if (auto reason = parseInto(text, version)) {
    return Error{"invalid version `" + std::string(text) + "`: " + *reason};
  }
  return version;
}

std::string SemVer::toString() const {
  std::string out =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!preRelease.empty()) out += "-" + joinDotted(preRelease);
  if (!buildMetadata.empty()) out += "+" + joinDotted(buildMetadata);
  return out;
}

// An equal result is weaker than operator==: 1.0.0+a and 1.0.0+b tie here but are not the same
// version.
std::strong_ordering SemVer::comparePrecedence(const SemVer& other) const {
  if (auto c = major <=> other.major; c != 0) return c;
  if (auto c = minor <=> other.minor; c != 0) return c;
  if (auto c = patch <=> other.patch; c != 0) return c;
  // A release ranks above any of its pre-releases.
  if (preRelease.empty() || other.preRelease.empty()) {
    // At least one list is empty at this point, so equal sizes mean that both are.
    return other.preRelease.size() == preRelease.size() ? std::strong_ordering::equal
           : preRelease.empty()                         ? std::strong_ordering::greater
                                                        : std::strong_ordering::less;
  }
  auto common = std::min(preRelease.size(), other.preRelease.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (auto c = compareIdentifier(preRelease[i], other.preRelease[i]); c != 0) return c;
  }
  // All shared identifiers tie, so the longer list ranks higher: 1.0.0-alpha comes before
  // 1.0.0-alpha.1.
  return preRelease.size() <=> other.preRelease.size();
}

}  // namespace tesvine
