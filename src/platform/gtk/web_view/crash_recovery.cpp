/*
 * Remembers which page to load again: the start URL until a commit brings a non-empty one.
 */
#include "platform/gtk/web_view/crash_recovery.h"

#include <utility>

namespace tesvine::platform::gtk {

CrashRecovery::CrashRecovery(std::string startUrl) : page_(std::move(startUrl)) {}

void CrashRecovery::committed(std::string url) {
  if (!url.empty()) page_ = std::move(url);
}

}  // namespace tesvine::platform::gtk
