#pragma once
// A URL parser that follows the WHATWG URL standard (https://url.spec.whatwg.org/):
// parsing against an optional base and the serialisations of every component.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesvine {

enum class HostKind { Domain, IPv4, IPv6, Opaque, Empty };

class Url {
 public:
  // Parses `input` against `base` (when given). Returns nothing on failure.
  static std::optional<Url> parse(std::string_view input, const Url* base = nullptr);
  static std::optional<Url> parse(std::string_view input, std::string_view base);

  // Serialisations, as the standard's URL API (href, origin, protocol, ...) returns them.
  std::string href() const;
  std::string origin() const;    // serialised origin, "null" for opaque origins
  std::string protocol() const;  // scheme followed by ":"
  std::string username() const;
  std::string password() const;
  std::string host() const;      // host and, when present, ":" port
  std::string hostname() const;  // serialised host only
  std::string port() const;      // "" when absent or default
  std::string pathname() const;
  std::string search() const;  // "" or "?" + query
  std::string hash() const;    // "" or "#" + fragment

  const std::string& scheme() const { return scheme_; }  // without ":"
  bool hasHost() const { return host_.has_value(); }
  HostKind hostKind() const { return hostKind_; }
  std::optional<std::uint16_t> portNumber() const { return port_; }
  bool isSpecial() const;

  friend bool operator==(const Url& a, const Url& b) { return a.href() == b.href(); }

 private:
  friend class UrlParser;
  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<std::string> host_;  // serialised host
  HostKind hostKind_ = HostKind::Empty;
  std::optional<std::uint16_t> port_;
  bool opaquePath_ = false;
  std::vector<std::string> path_;  // segments, or one element for an opaque path
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// Percent-encodes every byte outside the unreserved set of encodeURIComponent.
std::string percentEncodeComponent(std::string_view text);
// Percent-decodes %XX sequences; malformed sequences stay as they are.
std::string percentDecode(std::string_view text);

}  // namespace tesvine
