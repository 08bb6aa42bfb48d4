#pragma once
// Letters and digits of any script, for names that pages choose in their own language.

namespace tesvine {

// True for code points with the Unicode property Alphabetic (letters, letter-like marks and
// symbols) and for numbers of every kind (general categories Nd, Nl and No). Values that
// are not code points (surrogates, beyond U+10FFFF) are false.
bool isUnicodeAlphanumeric(char32_t codePoint);

}  // namespace tesvine
