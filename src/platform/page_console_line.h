#pragma once
// The development flavour writes what the page says on its console, and the errors it leaves
// uncaught, to the shell's stderr: one line each, marked "[page]". The page is not trusted
// with the terminal: a line is cut to a bounded length, escaped so that no control character
// (nor a line break, nor a direction override) reaches the terminal, and never carries the
// invoke key; and only so many lines a second get through.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tesvine::platform {

struct PageConsoleMessage {
  // What wrote it, as the page's author reads it: "log", "info", "warning", "error",
  // "debug" for the console's functions; "uncaught error" for an exception that nothing
  // caught; "network error", "security warning" and the like for the engine's own notes.
  std::string kind;
  std::string text;
  std::string source;  // the script's URL; empty when not known
  unsigned line = 0;   // 0 when not known
};

inline constexpr std::string_view kPageConsolePrefix = "[page] ";
// The most bytes of the message's text and of its source that a line carries, before escaping.
inline constexpr std::size_t kMostPageTextBytes = 2000;
inline constexpr std::size_t kMostPageSourceBytes = 300;

// "[page] <kind>: <text> (<source>:<line>)", without the line feed. `invokeKey`, when not
// empty, is replaced wherever it appears.
std::string pageConsoleLine(const PageConsoleMessage& message, std::string_view invokeKey);

// The text with every byte a terminal could act on written out: "\n", "\r", "\t", "\\",
// "\xNN" for other control bytes and for bytes that are not UTF-8, "\u{NNNN}" for the C1
// controls, line and paragraph separators and the direction controls.
std::string escapeForTerminal(std::string_view text);

// How many lines a page gets through in one second; those past it are counted, and the count
// is told in a line of its own before the next line that gets through.
class PageConsoleBudget {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kMostPerSecond = 100;

  // Whether a line may be written at `now`. When lines were held back before it, `dropped`
  // says how many.
  bool admit(Clock::time_point now, std::size_t& dropped);

 private:
  std::optional<Clock::time_point> windowStart_;
  std::size_t inWindow_ = 0;
  std::size_t dropped_ = 0;
};

// "[page] (<n> console lines left out: more than 100 a second)"
std::string droppedPageLinesLine(std::size_t dropped);

}  // namespace tesvine::platform
