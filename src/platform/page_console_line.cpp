/*
 * Turns one console message of a page into a single terminal line and limits how many such lines
 * pass per second. Text and source go through three steps in a fixed order: the invoke key is
 * replaced, the result is cut to a byte limit, and what remains is escaped. The rate limiter keeps
 * its own count, separate from the formatting, and hands back the number of lines it refused,
 * which a line of its own can then report.
 */
#include "platform/page_console_line.h"

#include <cstdint>
#include <cstdio>

namespace tesvine::platform {
namespace {

constexpr std::string_view kKeyStandIn = "[invoke key]";

std::string withoutKey(std::string_view text, std::string_view key) {
  std::string result;
  // An empty key is found at every position without moving `from`, so the loop below would never
  // end.
  if (key.empty()) return std::string(text);
  std::size_t from = 0;
  for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, from)) {
    result.append(text.substr(from, at - from));
    result.append(kKeyStandIn);
    from = at + key.size();
  }
  result.append(text.substr(from));
  return result;
}

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// At most `most` bytes, cut where a character starts, with what was left out said at the end.
std::string bounded(std::string text, std::size_t most) {
  if (text.size() <= most) return text;
  std::size_t cut = most;
  // A UTF-8 character has at most three continuation bytes, so three steps back reach its lead
  // byte. With `most` 2, "aé" (61 C3 A9) is cut at 1, not 2, and 2 bytes are reported as left out.
  for (int back = 0; back < 3 && cut > 0 && isContinuation(static_cast<unsigned char>(text[cut]));
       ++back) {
    --cut;
  }
  const std::size_t left = text.size() - cut;
  text.resize(cut);
  text += "\u2026 (" + std::to_string(left) + " more bytes)";
  return text;
}

// The length of the UTF-8 sequence at `at` and its code point; 0 when it is not one.
std::size_t decode(std::string_view text, std::size_t at, std::uint32_t& point) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1F;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07;
    least = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if (!isContinuation(next)) return 0;
    point = (point << 6) | (next & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past Unicode's end: E0 80 80 decodes to 0, below
  // the 0x800 that three bytes must reach.
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

// Characters that move the cursor, end the line or turn the text's direction.
bool writtenOut(std::uint32_t point) {
  return (point >= 0x80 && point <= 0x9F) || point == 0x061C || point == 0x200E ||
         point == 0x200F || point == 0x2028 || point == 0x2029 ||
         (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

}  // namespace

std::string escapeForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char buffer[16];
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      ++at;
      // Doubled so that a backslash the page wrote can't be mistaken for the start of an escape
      // made here.
      if (byte == '\\') {
        out += "\\\\";
      } else if (byte == '\n') {
        out += "\\n";
      } else if (byte == '\r') {
        out += "\\r";
      } else if (byte == '\t') {
        out += "\\t";
      } else if (byte < 0x20 || byte == 0x7F) {
        std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
        out += buffer;
      } else {
        out += static_cast<char>(byte);
      }
      continue;
    }
    std::uint32_t point = 0;
    const std::size_t length = decode(text, at, point);
    if (length == 0) {
      std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
      out += buffer;
      // Steps over one byte only, so a valid character right after a broken sequence is still
      // decoded.
      ++at;
    } else if (writtenOut(point)) {
      std::snprintf(buffer, sizeof buffer, "\\u{%04X}", static_cast<unsigned>(point));
      out += buffer;
      at += length;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::string pageConsoleLine(const PageConsoleMessage& message, std::string_view invokeKey) {
  std::string line(kPageConsolePrefix);
  line += escapeForTerminal(bounded(message.kind, 40));
  line += ": ";
  // The key goes before the cut, since a cut through the key would leave a part that no longer
  // matches. Escaping comes last, so the limit counts unescaped bytes and no escape is split.
  line += escapeForTerminal(bounded(withoutKey(message.text, invokeKey), kMostPageTextBytes));
  if (!message.source.empty() || message.line != 0) {
    line += " (";
    line += escapeForTerminal(bounded(withoutKey(message.source, invokeKey), kMostPageSourceBytes));
    if (message.line != 0) line += ":" + std::to_string(message.line);
    line += ")";
  }
  return line;
}

bool PageConsoleBudget::admit(Clock::time_point now, std::size_t& dropped) {
  dropped = 0;
  // The window starts at the first line after the previous one ran out, not on a fixed beat.
  if (!windowStart_ || now - *windowStart_ >= std::chrono::seconds(1)) {
    windowStart_ = now;
    inWindow_ = 0;
  }
  if (inWindow_ >= kMostPerSecond) {
    ++dropped_;
    return false;
  }
  ++inWindow_;
  // The count outlives the window: of 130 lines in one second 100 pass, and the next line admitted
  // reports 30.
  dropped = dropped_;
  dropped_ = 0;
  return true;
}

std::string droppedPageLinesLine(std::size_t dropped) {
  return std::string(kPageConsolePrefix) + "(" + std::to_string(dropped) +
         " console lines left out: more than " + std::to_string(PageConsoleBudget::kMostPerSecond) +
         " a second)";
}

}  // namespace tesvine::platform
