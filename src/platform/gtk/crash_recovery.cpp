/*
 * Remembers the last non-empty URL committed, beginning with the start URL, and counts endings
 * inside a sliding time span.
 */
#include "platform/gtk/crash_recovery.h"

#include <utility>

namespace tesvine::platform::gtk {

CrashRecovery::CrashRecovery(std::string startUrl) : page_(std::move(startUrl)) {}

void CrashRecovery::committed(std::string url) {
  if (!url.empty()) page_ = std::move(url);
}

bool CrashRecovery::endedAt(Clock::time_point now) {
  while (!endings_.empty() && now - endings_.front() >= kSpan) endings_.pop_front();
  endings_.push_back(now);
  // Only the last few are ever looked at.
  while (endings_.size() > kMostEndings) endings_.pop_front();
  // The ending just added counts too, so the kMostEndings-th within kSpan already gives false.
  return endings_.size() < kMostEndings;
}

}  // namespace tesvine::platform::gtk
