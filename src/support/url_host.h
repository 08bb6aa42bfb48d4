#pragma once
// Host parsing for URLs: bracketed IPv6 addresses, domains (mapped to ASCII, IPv4 when
// they end in a number) and the opaque hosts of non-special schemes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/url.h"

namespace tesvine::url_internal {

struct ParsedHost {
  HostKind kind = HostKind::Empty;
  std::string serialized;  // as the URL shows it: IPv6 in brackets, IPv4 dotted
};

// Parses a host as written between the authority's "@" and its port. `isOpaque` is true
// for non-special schemes. Returns nothing when the host is invalid.
std::optional<ParsedHost> parseHost(std::u32string_view input, bool isOpaque);

using Ipv6Address = std::array<std::uint16_t, 8>;

// The address inside the brackets of an IPv6 host.
std::optional<Ipv6Address> parseIpv6(std::u32string_view input);
std::string serializeIpv6(const Ipv6Address& address);  // without brackets

// A dotted IPv4 address in any of the decimal, octal and hex forms that URLs accept.
std::optional<std::uint32_t> parseIpv4(std::string_view input);
std::string serializeIpv4(std::uint32_t address);

// Whether a domain's last label (ignoring one trailing dot) reads as a number, which
// makes the whole domain an IPv4 address or nothing.
bool endsInANumber(std::string_view domain);

}  // namespace tesvine::url_internal
