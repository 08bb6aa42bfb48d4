#pragma once
// The percent-encode sets of URL parsing, each a superset of the one before it (the
// special-query set aside), and percent-encoding of single code points.

#include <string>

namespace tesvine::url_internal {

enum class EncodeSet {
  C0Control,     // C0 controls and everything above U+007E
  Fragment,      // C0Control plus space " < > `
  Query,         // C0Control plus space " # < >
  SpecialQuery,  // Query plus '
  Path,          // Query plus ? ^ ` { }
  Userinfo,      // Path plus / : ; = @ [ \ ] |
  Component,     // Userinfo plus $ % & + ,
};

bool inEncodeSet(char32_t c, EncodeSet set);

// Appends `c` as is, or its UTF-8 bytes as %XX escapes when it is in `set`.
void appendPercentEncoded(std::string& out, char32_t c, EncodeSet set);
void appendPercentEncodedByte(std::string& out, unsigned char byte);

}  // namespace tesvine::url_internal
