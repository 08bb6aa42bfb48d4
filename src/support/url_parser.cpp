/*
 * Builds a Url from text with a state machine that looks at one code point at a time. `parse`
 * cleans the input, and `run` feeds each code point and then an end marker to the handler of the
 * current state, which stores finished parts in `url_`, collects unfinished ones in `buffer_` and
 * picks the next state. A handler that wants its code point seen again moves `pointer_` back by
 * one, since `run` advances it after each step. A handler that returns false ends the parse
 * without a result. `buffer_` is shared, so text left in it reaches the next state.
 */
#include "support/url_parser.h"

#include "support/url_code_points.h"
#include "support/url_host.h"
#include "support/url_percent_encoding.h"
#include "support/url_schemes.h"
#include "support/utf8.h"

namespace tesvine {
namespace {

using namespace url_internal;

// Lies above 0x10FFFF, the largest code point, so it cannot be mistaken for decoded input.
constexpr char32_t kEof = 0xFFFFFFFF;

bool isWindowsDriveLetter(std::u32string_view text) {
  return text.size() == 2 && isAsciiAlpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool isNormalizedWindowsDriveLetter(std::string_view text) {
  return text.size() == 2 && isAsciiAlpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

// The letter and colon must end the segment: "C:/x" and "C:" match, but "C:x" does not.
bool startsWithWindowsDriveLetter(std::u32string_view text) {
  if (text.size() < 2 || !isWindowsDriveLetter(text.substr(0, 2))) return false;
  if (text.size() == 2) return true;
  const char32_t next = text[2];
  return next == '/' || next == '\\' || next == '?' || next == '#';
}

bool equalsIgnoringAsciiCase(std::u32string_view text, std::u32string_view lowercase) {
  if (text.size() != lowercase.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (toAsciiLower(text[i]) != lowercase[i]) return false;
  }
  return true;
}

// "%2e" counts too because the path encode set leaves "%" alone, so such escapes reach the buffer
// as typed.
bool isSingleDotSegment(std::u32string_view segment) {
  return segment == U"." || equalsIgnoringAsciiCase(segment, U"%2e");
}

bool isDoubleDotSegment(std::u32string_view segment) {
  return segment == U".." || equalsIgnoringAsciiCase(segment, U".%2e") ||
         equalsIgnoringAsciiCase(segment, U"%2e.") || equalsIgnoringAsciiCase(segment, U"%2e%2e");
}

std::string toAscii(std::u32string_view text) {
  // The buffers this converts hold percent-encoded, hence ASCII, text.
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) out.push_back(static_cast<char>(c));
  return out;
}

// Strips leading and trailing C0 controls and spaces, and drops every tab and newline.
std::u32string cleanInput(std::string_view input) {
  std::u32string codePoints = decodeUtf8(input, IllFormedUtf8::Replace).codePoints;
  std::size_t begin = 0;
  std::size_t end = codePoints.size();
  while (begin < end && isC0ControlOrSpace(codePoints[begin])) ++begin;
  while (end > begin && isC0ControlOrSpace(codePoints[end - 1])) --end;
  std::u32string cleaned;
  cleaned.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    if (!isAsciiTabOrNewline(codePoints[i])) cleaned.push_back(codePoints[i]);
  }
  return cleaned;
}

}  // namespace

std::optional<Url> UrlParser::parse(std::string_view input, const Url* base) {
  UrlParser parser(cleanInput(input), base);
  if (!parser.run()) return std::nullopt;
  // The explicit move is needed because `url_` is a member, not a local variable that would be
  // moved on return.
  return std::move(parser.url_);
}

char32_t UrlParser::at(std::ptrdiff_t index) const {
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(input_.size())) return kEof;
  return input_[static_cast<std::size_t>(index)];
}

std::u32string_view UrlParser::remaining() const {
  const auto next = static_cast<std::size_t>(pointer_ + 1);
  if (next >= input_.size()) return {};
  return std::u32string_view(input_).substr(next);
}

// Answers from the scheme stored so far, so a handler must set `url_.scheme_` before it relies on
// this.
bool UrlParser::special() const {
  return isSpecialScheme(url_.scheme_);
}

// The end marker is handed over like any code point. If a handler steps back from it, `pointer_`
// drops below `size` and the marker is read again in the new state; the loop ends once a handler
// leaves `pointer_` at the end.
bool UrlParser::run() {
  const auto size = static_cast<std::ptrdiff_t>(input_.size());
  while (true) {
    if (!step(at(pointer_))) return false;
    if (pointer_ >= size) return true;
    ++pointer_;
  }
}

bool UrlParser::step(char32_t c) {
  switch (state_) {
    case State::SchemeStart:
      return schemeStart(c);
    case State::Scheme:
      return scheme(c);
    case State::NoScheme:
      return noScheme(c);
    case State::SpecialRelativeOrAuthority:
      if (c == '/' && remaining().starts_with(U'/')) {
        state_ = State::SpecialAuthorityIgnoreSlashes;
        ++pointer_;
      } else {
        state_ = State::Relative;
        --pointer_;
      }
      return true;
    case State::PathOrAuthority:
      if (c == '/') {
        state_ = State::Authority;
      } else {
        state_ = State::Path;
        --pointer_;
      }
      return true;
    case State::Relative:
      return relative(c);
    case State::RelativeSlash:
      return relativeSlash(c);
    case State::SpecialAuthoritySlashes:
      state_ = State::SpecialAuthorityIgnoreSlashes;
      if (c == '/' && remaining().starts_with(U'/')) {
        ++pointer_;
      } else {
        --pointer_;
      }
      return true;
    case State::SpecialAuthorityIgnoreSlashes:
      if (c != '/' && c != '\\') {
        state_ = State::Authority;
        --pointer_;
      }
      return true;
    case State::Authority:
      return authority(c);
    case State::Host:
      return host(c);
    case State::Port:
      return port(c);
    case State::File:
      return file(c);
    case State::FileSlash:
      return fileSlash(c);
    case State::FileHost:
      return fileHost(c);
    case State::PathStart:
      return pathStart(c);
    case State::Path:
      return path(c);
    case State::OpaquePath:
      return opaquePath(c);
    case State::Query:
      return query(c);
    case State::Fragment:
      return fragment(c);
  }
  return false;
}

bool UrlParser::schemeStart(char32_t c) {
  if (isAsciiAlpha(c)) {
    buffer_.push_back(toAsciiLower(c));
    state_ = State::Scheme;
  } else {
    state_ = State::NoScheme;
    --pointer_;
  }
  return true;
}

bool UrlParser::scheme(char32_t c) {
  if (isAsciiAlphanumeric(c) || c == '+' || c == '-' || c == '.') {
    buffer_.push_back(toAsciiLower(c));
    return true;
  }
  if (c != ':') {
    // Not a scheme after all: parse the whole input as a relative reference.
    buffer_.clear();
    state_ = State::NoScheme;
    // The advance in `run` turns -1 into 0, the first code point.
    pointer_ = -1;
    return true;
  }
  url_.scheme_ = toAscii(buffer_);
  buffer_.clear();
  if (url_.scheme_ == "file") {
    state_ = State::File;
  } else if (special() && base_ != nullptr && base_->scheme_ == url_.scheme_) {
    state_ = State::SpecialRelativeOrAuthority;
  } else if (special()) {
    state_ = State::SpecialAuthoritySlashes;
  } else if (remaining().starts_with(U'/')) {
    state_ = State::PathOrAuthority;
    ++pointer_;
  } else {
    url_.opaquePath_ = true;
    // `opaquePath` appends to the front element, so one must exist.
    url_.path_.assign(1, std::string());
    state_ = State::OpaquePath;
  }
  return true;
}

bool UrlParser::noScheme(char32_t c) {
  // An opaque base has no segments to resolve against, so only a reference that starts with "#"
  // can use it.
  if (base_ == nullptr || (base_->opaquePath_ && c != '#')) return false;
  if (base_->opaquePath_) {
    url_.scheme_ = base_->scheme_;
    url_.opaquePath_ = true;
    url_.path_ = base_->path_;
    url_.query_ = base_->query_;
    url_.fragment_ = std::string();
    state_ = State::Fragment;
  } else {
    state_ = base_->scheme_ == "file" ? State::File : State::Relative;
    --pointer_;
  }
  return true;
}

void UrlParser::copyAuthorityFromBase() {
  url_.username_ = base_->username_;
  url_.password_ = base_->password_;
  url_.host_ = base_->host_;
  url_.hostKind_ = base_->hostKind_;
  url_.port_ = base_->port_;
}

bool UrlParser::relative(char32_t c) {
  // The scheme goes first because `special` reads it. `base_` is not null in this state: both ways
  // in have checked it.
  url_.scheme_ = base_->scheme_;
  if (c == '/' || (special() && c == '\\')) {
    state_ = State::RelativeSlash;
    return true;
  }
  copyAuthorityFromBase();
  url_.path_ = base_->path_;
  url_.query_ = base_->query_;
  if (c == '?') {
    url_.query_ = std::string();
    state_ = State::Query;
  } else if (c == '#') {
    url_.fragment_ = std::string();
    state_ = State::Fragment;
  } else if (c != kEof) {
    // With "c" against a base path of "a", "b", the last segment goes and "a", "c" results. An
    // empty reference skips this branch and keeps the base's path and query, but not its fragment.
    url_.query_.reset();
    shortenPath();
    state_ = State::Path;
    --pointer_;
  }
  return true;
}

bool UrlParser::relativeSlash(char32_t c) {
  if (special() && (c == '/' || c == '\\')) {
    state_ = State::SpecialAuthorityIgnoreSlashes;
  } else if (c == '/') {
    state_ = State::Authority;
  } else {
    // The base's path is not copied: a reference such as "/x" replaces it whole.
    copyAuthorityFromBase();
    state_ = State::Path;
    --pointer_;
  }
  return true;
}

bool UrlParser::authority(char32_t c) {
  if (c == '@') {
    // Only the last "@" ends the credentials; earlier ones belong to them.
    if (atSignSeen_) buffer_.insert(0, U"%40");
    atSignSeen_ = true;
    // For "a@b@h", the second "@" finds "b" in the buffer, turns it into "%40b" and leaves the
    // username as "a%40b". The flag for the first ":" outlives this loop, so everything after it,
    // later colons included, goes to the password.
    for (char32_t codePoint : buffer_) {
      if (codePoint == ':' && !passwordTokenSeen_) {
        passwordTokenSeen_ = true;
        continue;
      }
      appendPercentEncoded(passwordTokenSeen_ ? url_.password_ : url_.username_, codePoint,
                           EncodeSet::Userinfo);
    }
    buffer_.clear();
    return true;
  }
  if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
    if (atSignSeen_ && buffer_.empty()) return false;
    // Goes back to reread the buffered text as a host. In "u@host/" the slash is at 6 and the
    // buffer holds 4, so `pointer_` becomes 1 and the advance in `run` lands on "h" at 2.
    pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
    buffer_.clear();
    state_ = State::Host;
    return true;
  }
  buffer_.push_back(c);
  return true;
}

bool UrlParser::setHost(std::u32string_view text) {
  auto parsed = parseHost(text, !special());
  if (!parsed) return false;
  url_.host_ = std::move(parsed->serialized);
  url_.hostKind_ = parsed->kind;
  return true;
}

bool UrlParser::host(char32_t c) {
  // Colons inside brackets belong to an IPv6 address and do not start a port.
  if (c == ':' && !insideBrackets_) {
    if (buffer_.empty()) return false;
    if (!setHost(buffer_)) return false;
    buffer_.clear();
    state_ = State::Port;
    return true;
  }
  if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
    --pointer_;
    if (special() && buffer_.empty()) return false;
    if (!setHost(buffer_)) return false;
    buffer_.clear();
    state_ = State::PathStart;
    return true;
  }
  if (c == '[') insideBrackets_ = true;
  if (c == ']') insideBrackets_ = false;
  buffer_.push_back(c);
  return true;
}

bool UrlParser::port(char32_t c) {
  if (isAsciiDigit(c)) {
    buffer_.push_back(c);
    return true;
  }
  if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
    // An empty port, as in "h:/", is accepted and leaves `port_` unset.
    if (!buffer_.empty()) {
      std::uint32_t value = 0;
      for (char32_t digit : buffer_) {
        value = value * 10 + (digit - '0');
        // Checking after each digit keeps `value` at or below 65535 * 10 + 9, so it cannot
        // overflow however many digits follow. Leading zeros add nothing: "0080" is 80.
        if (value > 65535) return false;
      }
      const auto number = static_cast<std::uint16_t>(value);
      if (defaultPort(url_.scheme_) == number) {
        url_.port_.reset();
      } else {
        url_.port_ = number;
      }
      buffer_.clear();
    }
    state_ = State::PathStart;
    --pointer_;
    return true;
  }
  return false;
}

bool UrlParser::file(char32_t c) {
  url_.scheme_ = "file";
  url_.host_ = std::string();
  url_.hostKind_ = HostKind::Empty;
  if (c == '/' || c == '\\') {
    state_ = State::FileSlash;
    return true;
  }
  if (base_ != nullptr && base_->scheme_ == "file") {
    url_.host_ = base_->host_;
    url_.hostKind_ = base_->hostKind_;
    url_.path_ = base_->path_;
    url_.query_ = base_->query_;
    if (c == '?') {
      url_.query_ = std::string();
      state_ = State::Query;
    } else if (c == '#') {
      url_.fragment_ = std::string();
      state_ = State::Fragment;
    } else if (c != kEof) {
      url_.query_.reset();
      // Starts at `c` itself, unlike `remaining`, so the drive letter is whole.
      const auto rest = std::u32string_view(input_).substr(static_cast<std::size_t>(pointer_));
      if (!startsWithWindowsDriveLetter(rest)) {
        shortenPath();
      } else {
        // A drive letter in the reference replaces the base's path altogether instead of joining
        // it.
        url_.path_.clear();
      }
      state_ = State::Path;
      --pointer_;
    }
    return true;
  }
  state_ = State::Path;
  --pointer_;
  return true;
}

bool UrlParser::fileSlash(char32_t c) {
  if (c == '/' || c == '\\') {
    state_ = State::FileHost;
    return true;
  }
  if (base_ != nullptr && base_->scheme_ == "file") {
    url_.host_ = base_->host_;
    url_.hostKind_ = base_->hostKind_;
    const auto rest = std::u32string_view(input_).substr(
        std::min(static_cast<std::size_t>(pointer_), input_.size()));
    if (!startsWithWindowsDriveLetter(rest) && !base_->path_.empty() &&
        isNormalizedWindowsDriveLetter(base_->path_.front())) {
      url_.path_.push_back(base_->path_.front());
    }
  }
  state_ = State::Path;
  --pointer_;
  return true;
}

bool UrlParser::fileHost(char32_t c) {
  if (c != kEof && c != '/' && c != '\\' && c != '?' && c != '#') {
    buffer_.push_back(c);
    return true;
  }
  --pointer_;
  if (isWindowsDriveLetter(buffer_)) {
    // "file://C:/" names a drive, not a host: the buffer becomes the first path segment.
    state_ = State::Path;
    return true;
  }
  if (buffer_.empty()) {
    url_.host_ = std::string();
    url_.hostKind_ = HostKind::Empty;
  } else {
    if (!setHost(buffer_)) return false;
    if (url_.host_ == "localhost") {
      url_.host_ = std::string();
      url_.hostKind_ = HostKind::Empty;
    }
    buffer_.clear();
  }
  state_ = State::PathStart;
  return true;
}

bool UrlParser::pathStart(char32_t c) {
  if (special()) {
    state_ = State::Path;
    if (c != '/' && c != '\\') --pointer_;
  } else if (c == '?') {
    url_.query_ = std::string();
    state_ = State::Query;
  } else if (c == '#') {
    url_.fragment_ = std::string();
    state_ = State::Fragment;
  } else if (c != kEof) {
    state_ = State::Path;
    if (c != '/') --pointer_;
  }
  return true;
}

void UrlParser::shortenPath() {
  // A drive letter is the root of a file path: ".." does not climb above it.
  if (url_.scheme_ == "file" && url_.path_.size() == 1 &&
      isNormalizedWindowsDriveLetter(url_.path_.front())) {
    return;
  }
  if (!url_.path_.empty()) url_.path_.pop_back();
}

bool UrlParser::path(char32_t c) {
  const bool slash = c == '/' || (special() && c == '\\');
  if (!(c == kEof || slash || c == '?' || c == '#')) {
    // Encoding the text as it arrives keeps the buffer ASCII, which `toAscii` depends on.
    std::string encoded;
    appendPercentEncoded(encoded, c, EncodeSet::Path);
    buffer_.append(encoded.begin(), encoded.end());
    return true;
  }
  if (isDoubleDotSegment(buffer_)) {
    shortenPath();
    // Without a following slash the dots end the path and stand for a directory, so an empty
    // segment marks the trailing slash: "a/b/.." leaves "a", "", while "a/b/../c" gives "a", "c".
    if (!slash) url_.path_.emplace_back();
  } else if (isSingleDotSegment(buffer_)) {
    if (!slash) url_.path_.emplace_back();
  } else {
    // Only the first segment can be a drive, and "C|" is stored as "C:" so that
    // `isNormalizedWindowsDriveLetter` recognises it later.
    if (url_.scheme_ == "file" && url_.path_.empty() && isWindowsDriveLetter(buffer_)) {
      buffer_[1] = ':';
    }
    url_.path_.push_back(toAscii(buffer_));
  }
  buffer_.clear();
  if (c == '?') {
    url_.query_ = std::string();
    state_ = State::Query;
  } else if (c == '#') {
    url_.fragment_ = std::string();
    state_ = State::Fragment;
  }
  return true;
}

bool UrlParser::opaquePath(char32_t c) {
  std::string& opaque = url_.path_.front();
  if (c == '?') {
    url_.query_ = std::string();
    state_ = State::Query;
  } else if (c == '#') {
    url_.fragment_ = std::string();
    state_ = State::Fragment;
  } else if (c == ' ') {
    // A space right before the query or fragment is escaped, so that the path does not
    // lose it when they are later removed.
    const std::u32string_view rest = remaining();
    // In "a  ?q" the first space sees another space next and stays; only the second becomes "%20".
    opaque += rest.starts_with(U'?') || rest.starts_with(U'#') ? "%20" : " ";
  } else if (c != kEof) {
    appendPercentEncoded(opaque, c, EncodeSet::C0Control);
  }
  return true;
}

bool UrlParser::query(char32_t c) {
  if (c != '#' && c != kEof) {
    buffer_.push_back(c);
    return true;
  }
  const EncodeSet set = special() ? EncodeSet::SpecialQuery : EncodeSet::Query;
  // Every switch to this state stores an empty string first, so the optional has a value even for
  // a bare "?".
  std::string& out = *url_.query_;
  for (char32_t codePoint : buffer_) appendPercentEncoded(out, codePoint, set);
  buffer_.clear();
  if (c == '#') {
    url_.fragment_ = std::string();
    state_ = State::Fragment;
  }
  return true;
}

bool UrlParser::fragment(char32_t c) {
  // A further "#" is ordinary text here and is not escaped.
  if (c != kEof) appendPercentEncoded(*url_.fragment_, c, EncodeSet::Fragment);
  return true;
}

}  // namespace tesvine
