#include "lib/startup.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "bridge/channel_fetch.h"
#include "bridge/command_groups.h"
#include "commands/builtin_groups.h"
#include "commands/window/window_creation.h"
#include "context/application_context.h"
#include "host/app_core.h"
#include "host/invoke_key.h"
#include "lib/automation.h"
#include "platform/automation.h"
#include "window/window_assembly.h"

namespace tesvine {
namespace {

constexpr std::size_t kContextStackSize = std::size_t{8} * 1024 * 1024;
constexpr const char* kContextThreadName = "tesvine-context";
constexpr std::string_view kContextFailureLine =
    "error while building the application context: the generated context failed during "
    "creation";
constexpr std::string_view kRunFailurePrefix = "error while running the application: ";
constexpr std::string_view kSetupFailurePrefix = "Failed to setup app: ";

void writeLine(std::string_view text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

enum class ContextOutcome { Built, ThreadUnavailable, Failed };

// The context is deep data built from constants; it gets a thread with a roomier stack
// than the main thread's. Its failure is a fault of the build, reported by the one fixed
// line alone: the cause is whatever the build put in, not something a user can act on.
ContextOutcome buildContextOnItsThread(platform::OperatingSystem& system,
                                       const std::function<ApplicationContext()>& factory,
                                       std::optional<ApplicationContext>& context) {
  bool failed = false;
  const bool ran = system.runOnNewThread(kContextStackSize, kContextThreadName, [&] {
    try {
      context.emplace(factory ? factory() : createApplicationContext());
    } catch (...) {
      failed = true;
    }
  });
  if (!ran) return ContextOutcome::ThreadUnavailable;
  return failed || !context ? ContextOutcome::Failed : ContextOutcome::Built;
}

// Points the web-view runtime at a folder shipped beside the executable. Without a known
// executable folder nothing changes.
Status applyFixedRuntime(platform::Platform& platform, const ApplicationContext& context) {
  const auto* fixed =
      std::get_if<FixedRuntime>(&context.configuration.packaging.webViewInstallMode);
  if (fixed == nullptr) return okStatus();
  const auto executable = platform.operatingSystem().executablePath();
  if (!executable || !executable->has_parent_path()) return okStatus();
  return platform.useFixedWebViewRuntime(executable->parent_path() / fixed->path);
}

// A WebDriver that started a development build may drive its main web view; any other build
// shuts what the engine would open to other processes before the engine starts.
void decideAutomation(platform::Platform& platform, const ApplicationContext& context) {
  auto* automation = dynamic_cast<platform::AutomationSupport*>(&platform);
  if (automation == nullptr) return;
  if (!automationPermitted(context.development)) {
    automation->refuseAutomation();
    return;
  }
  const AppConfiguration& configuration = context.configuration;
  automation->allowAutomation({configuration.productName.value_or(configuration.identifier),
                               configuration.version.value_or(std::string())});
}

// The event loop, then the command groups and the shared state; any failure is a run
// failure.
Status assemble(AppCore& core, const RunOptions& options) {
  if (Status opened = core.platform().openEventLoop(); !opened) return opened;
  for (auto& group : commands::makeBuiltInGroups()) {
    if (Status registered = bridge::registerCommandGroup(core, std::move(group)); !registered) {
      return registered;
    }
  }
  for (const auto& group : options.extraGroups) {
    if (Status registered = bridge::registerCommandGroup(core, group); !registered)
      return registered;
  }
  // Windows the page asks for are made by the same steps as the configured ones.
  commands::setWindowAssembly(core, [](AppCore& app, const WindowSettings& settings) {
    return window::createWindowWithWebView(app, settings);
  });
  core.createSharedState(EnvironmentRecord{core.platform().operatingSystem().processArguments()});
  if (Status registered = bridge::registerCommandGroup(core, bridge::makeChannelGroup());
      !registered) {
    return registered;
  }
  core.recordMainThread();
  return okStatus();
}

// The first loop iteration: every configured window marked for creation, in order.
void createConfiguredWindows(AppCore& core) {
  for (const WindowSettings& settings : core.context().configuration.app.windows) {
    if (!settings.create) continue;
    std::optional<std::string> failure;
    try {
      if (Status created = window::createWindowWithWebView(core, settings); !created) {
        failure = created.error();
      }
    } catch (const std::exception& thrown) {
      failure = thrown.what();
    } catch (...) {
      failure = "unknown failure";
    }
    if (failure) {
      core.reportFatal(std::string(kSetupFailurePrefix) + *failure);
      return;
    }
  }
}

}  // namespace

int runApplication(platform::Platform& platform, const RunOptions& options) {
  std::string invokeKey;
  try {
    invokeKey = makeInvokeKey(platform.operatingSystem());
  } catch (const std::exception& failure) {
    writeLine(failure.what());
    return AppCore::kFailureExitCode;
  }

  std::optional<ApplicationContext> context;
  switch (buildContextOnItsThread(platform.operatingSystem(), options.contextFactory, context)) {
    case ContextOutcome::ThreadUnavailable:
      writeLine("unable to create thread with 8MiB stack");
      return AppCore::kFailureExitCode;
    case ContextOutcome::Failed:
      writeLine(kContextFailureLine);
      return AppCore::kFailureExitCode;
    case ContextOutcome::Built:
      break;
  }

  auto core = AppCore::create(std::make_shared<const ApplicationContext>(std::move(*context)),
                              std::move(invokeKey), platform);
  context.reset();
  if (options.onCoreCreated) options.onCoreCreated(core);

  if (Status applied = applyFixedRuntime(platform, core->context()); !applied) {
    writeLine(applied.error());
    return AppCore::kFailureExitCode;
  }

  decideAutomation(platform, core->context());

  try {
    if (Status assembled = assemble(*core, options); !assembled) {
      writeLine(std::string(kRunFailurePrefix) + assembled.error());
      return AppCore::kFailureExitCode;
    }
  } catch (const std::exception& failure) {
    writeLine(std::string(kRunFailurePrefix) + failure.what());
    return AppCore::kFailureExitCode;
  }

  int code = platform.eventLoop().run(
      [&core] { core->runGuarded([&core] { createConfiguredWindows(*core); }); });
  core->markLoopEnded();
  if (core->failed()) return AppCore::kFailureExitCode;
  core->runGuarded([&core] { core->cleanUpAfterLoop(); });
  return core->failed() ? AppCore::kFailureExitCode : code;
}

}  // namespace tesvine
