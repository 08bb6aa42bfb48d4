/*
 * Turns the host part of a URL into its serialised form and kind. parseHost tries a bracketed IPv6
 * address first, then an opaque host if the caller asks for one, and otherwise decodes the text as
 * a domain and converts it to ASCII. A domain whose last label looks like a number must then parse
 * as IPv4 or the host is rejected. Addresses pass through their numeric form, so different
 * spellings of one address serialise alike.
 */
#include "support/url_host.h"

#include <vector>

#include "support/url_code_points.h"
#include "support/url_idna.h"
#include "support/url_percent_encoding.h"
#include "support/utf8.h"

namespace tesvine::url_internal {
namespace {

// Stands for "past the end" in parseIpv6. It lies outside the Unicode range, so it matches no
// character the parser tests for.
constexpr char32_t kEnd = 0xFFFFFFFF;

bool isForbiddenHostCodePoint(char32_t c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// Stricter than the host set: a percent sign is refused too, since a domain has already been
// percent-decoded when this runs.
bool isForbiddenDomainCodePoint(char32_t c) {
  return isForbiddenHostCodePoint(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// Returns at least one part, even for empty text, so callers may use back() unchecked. A trailing
// dot gives a final empty part. The parts are views into text and must not outlive it.
std::vector<std::string_view> splitOnDots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

// Any value above this is out of range for every part, so larger numbers saturate here
// instead of overflowing.
constexpr std::uint64_t kIpv4NumberCap = std::uint64_t{1} << 40;

// Reads hex after 0x, octal after a leading 0, and decimal otherwise: 0x10 is 16, 010 is 8, and 08
// fails. A bare 0x has no digits left and counts as 0.
std::optional<std::uint64_t> parseIpv4Number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char ch : input) {
    const auto c = static_cast<char32_t>(static_cast<unsigned char>(ch));
    unsigned digit = 0;
    if (radix == 16 && isAsciiHexDigit(c)) {
      digit = hexValue(c);
    } else if (isAsciiDigit(c) && static_cast<unsigned>(c - '0') < radix) {
      digit = static_cast<unsigned>(c - '0');
    } else {
      return std::nullopt;
    }
    value = std::min(value * radix + digit, kIpv4NumberCap);
  }
  return value;
}

// Takes the text without percent-decoding it or converting it as a domain. Empty input is accepted
// and gets the kind Empty.
std::optional<ParsedHost> parseOpaqueHost(std::u32string_view input) {
  ParsedHost host;
  host.kind = input.empty() ? HostKind::Empty : HostKind::Opaque;
  for (char32_t c : input) {
    if (isForbiddenHostCodePoint(c)) return std::nullopt;
    appendPercentEncoded(host.serialized, c, EncodeSet::C0Control);
  }
  return host;
}

}  // namespace

std::optional<std::uint32_t> parseIpv4(std::string_view input) {
  std::vector<std::string_view> parts = splitOnDots(input);
  // One trailing dot is tolerated. The size test keeps the only part of empty text, which then
  // fails as a number.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    auto number = parseIpv4Number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last number fills all bytes the earlier ones leave: with four parts it must be below 2^8,
  // with one part below 2^32. So 192.168.257 is valid and means 192.168.1.1.
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(address);
}

std::string serializeIpv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out.push_back('.');
  }
  return out;
}

bool endsInANumber(std::string_view domain) {
  std::vector<std::string_view> parts = splitOnDots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) {
    return true;
  }
  // Only the hex form can still read as a number: octal and decimal were covered above.
  return parseIpv4Number(last).has_value();
}

std::optional<Ipv6Address> parseIpv6(std::u32string_view input) {
  Ipv6Address address{};
  std::size_t pieceIndex = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  auto at = [&](std::size_t i) { return i < input.size() ? input[i] : kEnd; };

  // A leading colon is only valid as part of "::". Piece 0 stays zero and counts as read, so
  // compress marks the first piece after the gap.
  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return std::nullopt;
    pointer += 2;
    compress = ++pieceIndex;
  }
  while (at(pointer) != kEnd) {
    // Input remains although all eight pieces are taken. This also keeps the writes to address in
    // bounds.
    if (pieceIndex == 8) return std::nullopt;
    if (at(pointer) == ':') {
      // A second "::" would leave the length of each gap undecided.
      if (compress) return std::nullopt;
      ++pointer;
      compress = ++pieceIndex;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && isAsciiHexDigit(at(pointer))) {
      value = value * 0x10 + hexValue(at(pointer));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      // An embedded IPv4 address fills the last two pieces.
      if (length == 0) return std::nullopt;
      // The hex loop has already consumed the first decimal number, so step back and read it again
      // as decimal.
      pointer -= length;
      // The IPv4 part needs two free pieces, so it can start at piece 6 at the latest.
      if (pieceIndex > 6) return std::nullopt;
      int numbersSeen = 0;
      while (at(pointer) != kEnd) {
        std::optional<unsigned> ipv4Piece;
        if (numbersSeen > 0) {
          if (at(pointer) == '.' && numbersSeen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (!isAsciiDigit(at(pointer))) return std::nullopt;
        while (isAsciiDigit(at(pointer))) {
          const unsigned number = static_cast<unsigned>(at(pointer) - '0');
          if (!ipv4Piece) {
            ipv4Piece = number;
          } else if (*ipv4Piece == 0) {
            return std::nullopt;
          } else {
            ipv4Piece = *ipv4Piece * 10 + number;
          }
          if (*ipv4Piece > 255) return std::nullopt;
          ++pointer;
        }
        // Two numbers share one piece, high byte first: 1.2 becomes 0x0102. The index therefore
        // moves on only after the second and fourth number.
        address[pieceIndex] = static_cast<std::uint16_t>(address[pieceIndex] * 0x100 + *ipv4Piece);
        ++numbersSeen;
        if (numbersSeen == 2 || numbersSeen == 4) ++pieceIndex;
      }
      if (numbersSeen != 4) return std::nullopt;
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      // A single trailing colon is an error, while the first colon of a closing "::" still has the
      // second one after it.
      if (at(pointer) == kEnd) return std::nullopt;
    } else if (at(pointer) != kEnd) {
      // Also catches a fifth hex digit, because the loop above stops after four.
      return std::nullopt;
    }
    address[pieceIndex] = static_cast<std::uint16_t>(value);
    ++pieceIndex;
  }
  if (compress) {
    // Moves the pieces read after the gap to the end, last one first, and leaves zeros in their
    // place. For ::1 the 1 was stored in piece 1 with compress at 1, so one swap takes it to piece
    // 7.
    std::size_t swaps = pieceIndex - *compress;
    pieceIndex = 7;
    while (pieceIndex != 0 && swaps > 0) {
      std::swap(address[pieceIndex], address[*compress + swaps - 1]);
      --pieceIndex;
      --swaps;
    }
  } else if (pieceIndex != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serializeIpv6(const Ipv6Address& address) {
  // Compress the first longest run of two or more zero pieces.
  std::optional<std::size_t> compress;
  std::size_t bestLength = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < 8 && address[end] == 0) ++end;
    // Starting from a best length of 1 leaves a lone zero piece written as 0, and the strict
    // comparison keeps the earlier of two equal runs.
    if (end - i > bestLength) {
      bestLength = end - i;
      compress = i;
    }
    i = end;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  bool ignoreZero = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignoreZero && address[i] == 0) continue;
    ignoreZero = false;
    if (compress == i) {
      // After an earlier piece its own trailing colon is already written, so one more completes
      // the "::"; at the start both are needed.
      out += i == 0 ? "::" : ":";
      ignoreZero = true;
      continue;
    }
    bool leading = true;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (address[i] >> shift) & 0xF;
      // Drops leading zeros but keeps the last digit, so a zero piece prints as 0.
      if (leading && digit == 0 && shift != 0) continue;
      leading = false;
      out.push_back(kHex[digit]);
    }
    if (i != 7) out.push_back(':');
  }
  return out;
}

std::optional<ParsedHost> parseHost(std::u32string_view input, bool isOpaque) {
  // Checked before isOpaque, so IPv6 addresses are recognised for both kinds of host.
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    auto address = parseIpv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return ParsedHost{HostKind::IPv6, "[" + serializeIpv6(*address) + "]"};
  }
  if (isOpaque) return parseOpaqueHost(input);

  // Percent-decoding works on bytes, hence the detour through UTF-8. It can produce bytes that are
  // not valid UTF-8, and those are replaced instead of failing here.
  const std::u32string domain =
      decodeUtf8(percentDecode(encodeUtf8(input)), IllFormedUtf8::Replace).codePoints;
  auto asciiDomain = domainToAscii(domain);
  if (!asciiDomain) return std::nullopt;
  // Runs on the decoded and converted text, so a delimiter written as %2F is refused if it is
  // still present.
  for (char ch : *asciiDomain) {
    if (isForbiddenDomainCodePoint(static_cast<unsigned char>(ch))) return std::nullopt;
  }
  if (endsInANumber(*asciiDomain)) {
    auto address = parseIpv4(*asciiDomain);
    if (!address) return std::nullopt;
    return ParsedHost{HostKind::IPv4, serializeIpv4(*address)};
  }
  return ParsedHost{HostKind::Domain, std::move(*asciiDomain)};
}

}  // namespace tesvine::url_internal
