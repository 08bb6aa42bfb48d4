#pragma once
// What a web view does when the engine's process that showed its page ends: load the page
// again, unless that process has ended so often lately that loading the page again would only
// end it again, and the user should decide instead.

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/crash_loop_guard.h"

namespace tesvine::platform::gtk {

class CrashRecovery {
 public:
  using Clock = CrashLoopGuard::Clock;
  // The process ending for the kMostEndings-th time within kSpan stops the reloading.
  static constexpr std::size_t kMostEndings = CrashLoopGuard::kMostFailures;
  static constexpr std::chrono::seconds kSpan = CrashLoopGuard::kSpan;

  // `startUrl` is brought back when the process ends before any document was committed.
  explicit CrashRecovery(std::string startUrl = {});

  // The top frame committed a document of `url`.
  void committed(std::string url);
  // What a browser's reload would load: the document committed last (not the web view's
  // current URL, which names a navigation still on its way).
  const std::string& pageToLoad() const { return page_; }

  // The process ended at `now`. True to load the page again; false once it has ended
  // kMostEndings times within kSpan. A reload the user asks for keeps the count, so a page
  // that ends again within the span asks the user again at once.
  bool endedAt(Clock::time_point now) { return guard_.failed(now); }

 private:
  std::string page_;
  CrashLoopGuard guard_;
};

}  // namespace tesvine::platform::gtk
