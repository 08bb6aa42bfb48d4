#pragma once
// The start-up spine: builds the application state in a fixed order, runs the event loop
// and returns the process's exit code (0 when the last window is gone, 101 on failure).

#include <functional>
#include <memory>
#include <vector>

#include "bridge/command_group.h"
#include "platform/platform.h"

namespace tesvine {

struct ApplicationContext;
class AppCore;

struct RunOptions {
  // Builds the built-in context; empty means createApplicationContext. Runs on a thread of
  // its own with an 8 MiB stack; an exception from it ends start-up with 101.
  std::function<ApplicationContext()> contextFactory;
  // Groups registered after the built-in ones and before the channel group (test builds).
  std::vector<std::shared_ptr<bridge::CommandGroup>> extraGroups;
  // Called once AppCore exists, before any group is registered (tests, observers).
  std::function<void(const std::shared_ptr<AppCore>&)> onCoreCreated;
};

// Runs on the process's main thread. The caller flushes stdout and ends the process with
// the returned code at once.
int runApplication(platform::Platform& platform, const RunOptions& options = {});

}  // namespace tesvine
