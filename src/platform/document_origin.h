#pragma once
// Telling top documents apart by origin, where a backend cannot name the document itself:
// for scripts the host evaluates (the engine runs one in whatever document is on top when it
// arrives, which can already be the next one, since the host hears of a commit only after the
// web process made it) and for calls that say which document sent them.

#include <optional>
#include <string>
#include <string_view>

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

}  // namespace tesvine::platform
