/*
 * Builds the text forms of a parsed URL from its stored components, and forwards parsing to
 * UrlParser, which fills the private fields as a friend. Absent and empty parts are kept apart in
 * the optionals: href preserves the difference, while the single-component getters return an empty
 * string for both.
 */
#include "support/url.h"

#include "support/url_parser.h"
#include "support/url_schemes.h"

namespace tesvine {

std::optional<Url> Url::parse(std::string_view input, const Url* base) {
  return UrlParser::parse(input, base);
}

// An unparsable base fails the call even when input is absolute and would not need it.
std::optional<Url> Url::parse(std::string_view input, std::string_view base) {
  auto parsedBase = UrlParser::parse(base, nullptr);
  if (!parsedBase) return std::nullopt;
  return UrlParser::parse(input, &*parsedBase);
}

bool Url::isSpecial() const {
  return url_internal::isSpecialScheme(scheme_);
}

std::string Url::href() const {
  std::string out = protocol();
  if (host_) {
    out += "//";
    if (!username_.empty() || !password_.empty()) {
      out += username_;
      // The user name may be empty here; a password alone gives ":secret@".
      if (!password_.empty()) out += ":" + password_;
      out += "@";
    }
    out += host();
  } else if (!opaquePath_ && path_.size() > 1 && path_.front().empty()) {
    // Without this, a path starting with an empty segment ("//x") would read back as a host.
    out += "/.";
  }
  out += pathname();
  if (query_) out += "?" + *query_;
  if (fragment_) out += "#" + *fragment_;
  return out;
}

std::string Url::origin() const {
  if (scheme_ == "blob") {
    // A blob URL carries the origin of the URL in its path, when that is http or https.
    auto inner = Url::parse(pathname());
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
    return "null";
  }
  if (scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" || scheme_ == "wss" ||
      scheme_ == "ftp") {
    return scheme_ + "://" + host();
  }
  return "null";
}

std::string Url::protocol() const {
  return scheme_ + ":";
}
std::string Url::username() const {
  return username_;
}
std::string Url::password() const {
  return password_;
}

std::string Url::host() const {
  if (!host_) return "";
  if (!port_) return *host_;
  return *host_ + ":" + std::to_string(*port_);
}

std::string Url::hostname() const {
  return host_.value_or("");
}
std::string Url::port() const {
  return port_ ? std::to_string(*port_) : "";
}

std::string Url::pathname() const {
  // An opaque path is a single element, returned without a leading slash.
  if (opaquePath_) return path_.empty() ? std::string() : path_.front();
  std::string out;
  for (const std::string& segment : path_) {
    out += "/";
    out += segment;
  }
  return out;
}

// An empty query yields no "?" here, although href still writes one. The same holds for hash and
// "#".
std::string Url::search() const {
  if (!query_ || query_->empty()) return "";
  return "?" + *query_;
}

std::string Url::hash() const {
  if (!fragment_ || fragment_->empty()) return "";
  return "#" + *fragment_;
}

}  // namespace tesvine
