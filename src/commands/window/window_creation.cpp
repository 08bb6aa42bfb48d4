/*
 * Creates windows at a page's request through a function stored with the application state.
 * setWindowAssembly has to store that function before a creation call can succeed; the call parses
 * the options first and enters the main thread only with a complete record.
 */
#include "commands/window/window_creation.h"

#include <mutex>
#include <utility>

#include "bridge/arguments.h"
#include "commands/window/main_thread_query.h"
#include "context/window_settings_reader.h"
#include "host/app_core.h"

namespace tesvine::commands {
namespace {

// Set once at start-up; read by commands on the workers.
class AssemblySlot {
 public:
  void set(WindowAssembly assembly) {
    std::lock_guard lock(mutex_);
    assembly_ = std::move(assembly);
  }
  // Returns a copy, so the assembly runs without the mutex held and a slow window creation does
  // not block other users of the slot.
  WindowAssembly get() {
    std::lock_guard lock(mutex_);
    return assembly_;
  }

 private:
  std::mutex mutex_;
  WindowAssembly assembly_;
};

}  // namespace

void setWindowAssembly(AppCore& core, WindowAssembly assembly) {
  core.attachments().get<AssemblySlot>().set(std::move(assembly));
}

bridge::CallAnswer createWindowFromOptions(AppCore& core, const bridge::Invocation& invocation) {
  const bridge::Arguments args(invocation);
  auto options = args.required<nlohmann::json>("options");
  if (!options) return bridge::CallAnswer::error(options.error());
  auto settings = readWindowSettings(*options);
  if (!settings) return bridge::CallAnswer::error(args.wrap("options", settings.error()));
  WindowAssembly assembly = core.attachments().get<AssemblySlot>().get();
  // An empty function means that none was set. Calling it would throw, so the call is refused
  // here.
  if (!assembly) return bridge::CallAnswer::error("windows cannot be created in this process");
  auto made = askMainThread<bool>(core, [&]() -> Result<bool> {
    if (Status created = assembly(core, *settings); !created) return Error{created.error()};
    return true;
  });
  return made ? bridge::CallAnswer::json("null") : bridge::CallAnswer::error(made.error());
}

}  // namespace tesvine::commands
