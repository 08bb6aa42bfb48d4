#pragma once
// Domain to ASCII for URL hosts: maps a decoded domain to the lowercase ASCII form that
// DNS sees, Punycode-encoding non-ASCII labels and checking "xn--" labels.
//
// The full Unicode IDNA mapping table is not available here. What is implemented:
// ASCII lowercasing; the ideographic and full-width full stops as label separators;
// full-width ASCII and the mathematical alphanumeric letters and digits mapped to plain
// ASCII; the code points that mapping ignores; simple lowercasing for Latin-1, Latin
// Extended-A, Latin Extended Additional, Greek, Cyrillic and Armenian; and rejection of
// code points the mapping disallows (controls, noncharacters, private use, bidi
// controls, U+FFFD). Blocks made almost entirely of compatibility characters whose
// mapping is not modelled are rejected rather than guessed, and so are the zero-width
// joiners, whose contextual rule needs character data this code does not have. Other
// non-ASCII code points pass through unchanged; no NFC normalisation or bidi check is
// done.

#include <optional>
#include <string>
#include <string_view>

namespace tesvine::url_internal {

// Returns nothing when the domain is invalid or maps to the empty string.
std::optional<std::string> domainToAscii(std::u32string_view domain);

}  // namespace tesvine::url_internal
