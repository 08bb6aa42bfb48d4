#pragma once
// Telling top documents apart by origin, where a backend cannot name the document itself:
// for scripts the host evaluates (the engine runs one in whatever document is on top when it
// arrives, which can already be the next one, since the host hears of a commit only after the
// web process made it) and for calls that say which document sent them.

#include <optional>
#include <string>
#include <string_view>

#include "support/url.h"

namespace tesvine::platform {

// `script` inside a block that runs only in a document of `documentUrl`'s scheme and host.
// `location.protocol` and `location.host` are unforgeable, so page script of another origin
// cannot make the test pass, and the test runs before the script touches anything the page
// could have replaced. Nothing when the URL has no host to hold the document against.
std::optional<std::string> scriptForDocument(std::string_view script, std::string_view documentUrl);

// `documentUrl`'s scheme and host as a document there reads them: location.protocol, "//"
// and location.host. Nothing when the URL has no host.
std::optional<std::string> documentPlace(std::string_view documentUrl);

// Whether `a` and `b` (URLs, or origins as the engine serialises them) have the same scheme,
// host and port. False when either has no host.
bool sameOrigin(std::string_view a, std::string_view b);

// One document's URL with its origin worked out once, for the checks that hold text after
// text against the same document (every call it sends): sameOriginAs decides as sameOrigin
// does, without parsing the URL again, and without parsing the other text at all when that
// is the origin's own serialisation, as the engine hands it over for the sender.
class DocumentOrigin {
 public:
  explicit DocumentOrigin(std::string documentUrl);

  const std::string& url() const { return url_; }
  // sameOrigin(text, url()).
  bool sameOriginAs(std::string_view text) const;
  // The text that passes sameOriginAs without a parse, parsed: a text equal to it parses to
  // exactly this. Null when there is none (the URL has no host, or its origin's text does not
  // read back as the same origin).
  const Url* serialised() const { return serialised_ ? &*serialised_ : nullptr; }
  bool isSerialisation(std::string_view text) const {
    return serialised_ && text == serialisedText_;
  }

 private:
  std::string url_;
  std::optional<Url> parsed_;  // only when it has a host
  std::string serialisedText_;
  std::optional<Url> serialised_;
};

}  // namespace tesvine::platform
