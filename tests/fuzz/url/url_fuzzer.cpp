// URL parsing of arbitrary text, alone and against a base (the part before the first
// newline), with a round-trip check: parsing a result's href again gives the same record.
#include <string>

#include "fuzz_input.h"
#include "support/url.h"

namespace {

using tesvine::Url;
using tesvine::fuzz::require;

void checkRoundTrip(const Url& url) {
  const std::string href = url.href();
  const auto again = Url::parse(href);
  require(again.has_value());
  require(again->href() == href);
  require(again->origin() == url.origin());
  require(again->protocol() == url.protocol());
  require(again->username() == url.username());
  require(again->password() == url.password());
  require(again->host() == url.host());
  require(again->hostname() == url.hostname());
  require(again->port() == url.port());
  require(again->pathname() == url.pathname());
  require(again->search() == url.search());
  require(again->hash() == url.hash());
  require(again->hasHost() == url.hasHost());
  require(again->hostKind() == url.hostKind());
  require(again->portNumber() == url.portNumber());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tesvine::fuzz::text(data, size);
  if (const auto url = Url::parse(input)) checkRoundTrip(*url);
  const std::size_t newline = input.find('\n');
  if (newline != std::string_view::npos) {
    if (const auto base = Url::parse(input.substr(0, newline))) {
      if (const auto url = Url::parse(input.substr(newline + 1), &*base)) checkRoundTrip(*url);
    }
  }
  return 0;
}
