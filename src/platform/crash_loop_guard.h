#pragma once
// When to stop bringing a page back. A page that takes its engine process down each time it
// loads would otherwise be loaded again for ever, a new process started and ended every few
// seconds while the window flickers; past a few failures in a short time the user decides.
// A reload the user asks for keeps the count: a page that fails again within the span asks
// the user again at once rather than failing twice more unasked. Plain logic: the caller
// gives the time.

#include <chrono>
#include <cstddef>
#include <deque>

namespace tesvine::platform {

class CrashLoopGuard {
 public:
  using Clock = std::chrono::steady_clock;
  // The kMostFailures-th failure within kSpan is not brought back.
  static constexpr std::size_t kMostFailures = 3;
  static constexpr std::chrono::seconds kSpan{60};

  // Counts a failure at `now`; true when the page may be brought back once more, false when
  // it has failed kMostFailures times within kSpan (the user is asked instead).
  bool failed(Clock::time_point now);

 private:
  std::deque<Clock::time_point> failures_;  // within the last kSpan, oldest first
};

}  // namespace tesvine::platform
