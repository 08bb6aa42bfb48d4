/*
 * Counts recent failures in a sliding window: with limit 3, the third inside the span returns
 * false.
 */
#include "platform/windows/crash_loop_guard.h"

namespace tesvine::platform::windows {

bool CrashLoopGuard::failed(Clock::time_point now) {
  while (!failures_.empty() && now - failures_.front() >= span_) failures_.pop_front();
  failures_.push_back(now);
  return failures_.size() < limit_;
}

}  // namespace tesvine::platform::windows
