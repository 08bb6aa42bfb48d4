/*
 * Declares a parser that lives for one call: the static `parse` builds an instance, runs it over
 * the input and takes the finished Url out, while the state handlers share one cursor, one buffer
 * and a few flags.
 */
#pragma once
// The URL parsing state machine. Internal to the URL code: use Url::parse.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "support/url.h"

namespace tesvine {

class UrlParser {
 public:
  static std::optional<Url> parse(std::string_view input, const Url* base);

 private:
  enum class State {
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
  };

  UrlParser(std::u32string input, const Url* base) : input_(std::move(input)), base_(base) {}
  bool run();
  // Returns false when the input is invalid, which ends the parse.
  bool step(char32_t c);

  bool schemeStart(char32_t c);
  bool scheme(char32_t c);
  bool noScheme(char32_t c);
  bool relative(char32_t c);
  bool relativeSlash(char32_t c);
  bool authority(char32_t c);
  bool host(char32_t c);
  bool port(char32_t c);
  bool file(char32_t c);
  bool fileSlash(char32_t c);
  bool fileHost(char32_t c);
  bool pathStart(char32_t c);
  bool path(char32_t c);
  bool opaquePath(char32_t c);
  bool query(char32_t c);
  bool fragment(char32_t c);

  char32_t at(std::ptrdiff_t index) const;
  std::u32string_view remaining() const;
  bool special() const;
  bool setHost(std::u32string_view text);
  void copyAuthorityFromBase();
  void shortenPath();

  std::u32string input_;
  // Not owned, may be null, and must outlive the parse.
  const Url* base_;
  Url url_;
  State state_ = State::SchemeStart;
  // Holds the part being read until a handler stores it or rewinds to read it again.
  std::u32string buffer_;
  bool atSignSeen_ = false;
  bool insideBrackets_ = false;
  bool passwordTokenSeen_ = false;
  // Signed, since stepping back from the first code point makes it -1 for a moment.
  std::ptrdiff_t pointer_ = 0;
};

}  // namespace tesvine
