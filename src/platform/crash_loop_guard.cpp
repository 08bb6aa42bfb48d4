#include "platform/crash_loop_guard.h"

namespace tesvine::platform {

bool CrashLoopGuard::failed(Clock::time_point now) {
  while (!failures_.empty() && now - failures_.front() >= kSpan) failures_.pop_front();
  failures_.push_back(now);
  // Only the last few are ever looked at.
  while (failures_.size() > kMostFailures) failures_.pop_front();
  return failures_.size() < kMostFailures;
}

}  // namespace tesvine::platform
