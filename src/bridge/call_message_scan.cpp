#include "bridge/call_message_scan.h"

#include <limits>
#include <utility>

namespace tesvine::bridge {
namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool atEnd() const { return at_ == text_.size(); }
  void skipSpace() {
    while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
  }
  bool take(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  // A string of printable ASCII without escapes: all that a command name, a member name and
  // an invoke key hold when the bridge writes them.
  std::optional<std::string_view> plainString() {
    if (!take('"')) return std::nullopt;
    const std::size_t begin = at_;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '"') return text_.substr(begin, at_++ - begin);
      if (c < 0x20 || c > 0x7e || c == '\\') return std::nullopt;
      ++at_;
    }
    return std::nullopt;
  }

  // A whole number without sign, fraction, exponent or leading zero that fits 32 bits.
  std::optional<std::uint32_t> plainNumber() {
    const std::size_t begin = at_;
    std::uint64_t value = 0;
    while (at_ < text_.size() && isDigit(text_[at_])) {
      value = value * 10 + static_cast<std::uint64_t>(text_[at_] - '0');
      if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
      ++at_;
    }
    const std::size_t digits = at_ - begin;
    if (digits == 0 || (digits > 1 && text_[begin] == '0') || !endsToken()) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  }

  bool literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return endsToken();
  }

  // The text of the value that starts here, found by its brackets and quotes alone; whether
  // it is JSON is for the reader to say.
  std::optional<std::string_view> valueText() {
    const std::size_t begin = at_;
    if (at_ >= text_.size()) return std::nullopt;
    const char first = text_[at_];
    if (first == '"') {
      if (!skipString()) return std::nullopt;
    } else if (first == '{' || first == '[') {
      std::size_t depth = 0;
      while (at_ < text_.size()) {
        const char c = text_[at_];
        if (c == '"') {
          if (!skipString()) return std::nullopt;
          continue;
        }
        ++at_;
        if (c == '{' || c == '[') {
          ++depth;
        } else if (c == '}' || c == ']') {
          if (--depth == 0) break;
        }
      }
      if (depth != 0) return std::nullopt;
    } else {
      // Only what a number or a literal is written with: the reader of a text alone would
      // skip a byte-order mark at its start and end the text at a NUL, which inside the
      // whole text are errors.
      while (at_ < text_.size() && !endsToken()) {
        if (!isPrimitivePart(text_[at_])) return std::nullopt;
        ++at_;
      }
    }
    if (at_ == begin) return std::nullopt;
    return text_.substr(begin, at_ - begin);
  }

 private:
  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  static bool isPrimitivePart(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || c == 'E' || c == '-' || c == '+' || c == '.';
  }

  bool endsToken() const {
    if (at_ >= text_.size()) return true;
    const char c = text_[at_];
    return isSpace(c) || c == ',' || c == '}';
  }

  bool skipString() {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '\\') {
        ++at_;
      } else if (c == '"') {
        return true;
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<ScannedCall> scanPlainCall(std::string_view text, std::string_view keyField) {
  Scanner scan(text);
  ScannedCall call;
  bool command = false, callback = false, error = false, payload = false, options = false;
  bool key = false;
  // A member seen twice is left to the full reader, which keeps the last.
  const auto once = [](bool& seen) { return !std::exchange(seen, true); };

  scan.skipSpace();
  if (!scan.take('{')) return std::nullopt;
  do {
    scan.skipSpace();
    const auto name = scan.plainString();
    if (!name) return std::nullopt;
    scan.skipSpace();
    if (!scan.take(':')) return std::nullopt;
    scan.skipSpace();
    if (*name == "cmd") {
      const auto value = scan.plainString();
      if (!once(command) || !value) return std::nullopt;
      call.command = *value;
    } else if (*name == "callback" || *name == "error") {
      const auto value = scan.plainNumber();
      if (!once(*name == "callback" ? callback : error) || !value) return std::nullopt;
      (*name == "callback" ? call.callback : call.error) = *value;
    } else if (*name == "payload") {
      const auto value = scan.valueText();
      if (!once(payload) || !value) return std::nullopt;
      call.payload = *value;
    } else if (*name == "options") {
      if (!once(options) || !scan.literal("null")) return std::nullopt;
    } else if (!keyField.empty() && *name == keyField) {
      const auto value = scan.plainString();
      if (!once(key) || !value) return std::nullopt;
      call.invokeKey = *value;
    } else {
      return std::nullopt;
    }
    scan.skipSpace();
  } while (scan.take(','));
  if (!scan.take('}')) return std::nullopt;
  scan.skipSpace();
  if (!scan.atEnd() || !command || !callback || !error || !payload) return std::nullopt;
  if (!keyField.empty() && !key) return std::nullopt;
  return call;
}

}  // namespace tesvine::bridge
