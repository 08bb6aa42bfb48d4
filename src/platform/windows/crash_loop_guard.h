#pragma once
// When to stop bringing a page back. A page that takes its engine process down each time it
// loads would otherwise be reloaded for ever, a new process started and ended every few
// seconds while the window flickers; past a few failures in a short time the user decides.
// Plain logic, no system call: the caller gives the time.

#include <chrono>
#include <cstddef>
#include <deque>

namespace tesvine::platform::windows {

class CrashLoopGuard {
 public:
  using Clock = std::chrono::steady_clock;

  explicit CrashLoopGuard(std::size_t limit = 3, Clock::duration span = std::chrono::minutes(1))
      : limit_(limit), span_(span) {}

  // Counts a failure at `now`; true when the page may be brought back once more, false when
  // this one is the limit's within the span (the user is asked instead).
  bool failed(Clock::time_point now);
  // The user asked for the page again: what failed before no longer counts.
  void reset() { failures_.clear(); }

 private:
  std::size_t limit_;
  Clock::duration span_;
  std::deque<Clock::time_point> failures_;
};

}  // namespace tesvine::platform::windows
