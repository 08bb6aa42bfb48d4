#include "lib/startup.h"

#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

#include "bridge/endpoints.h"
#include "commands/builtin_groups.h"
#include "context/application_context.h"
#include "lib/app_core.h"
#include "support/secure_random.h"
#include "window/window_assembly.h"

namespace tesvine {
namespace {

constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;
constexpr const char* kContextThreadName = "tesvine-context";
constexpr const char* kFixedRuntimeVariable = "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
constexpr std::string_view kContextFailureLine =
    "error while building the application context: the generated context failed during "
    "creation";
constexpr std::string_view kRunFailurePrefix = "error while running the application: ";
constexpr std::string_view kSetupFailurePrefix = "Failed to setup app: ";

void writeLine(std::string_view text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

struct ContextJob {
  const std::function<ApplicationContext()>* factory = nullptr;
  std::optional<ApplicationContext> context;
  bool failed = false;
};

void* buildContext(void* argument) {
  auto& job = *static_cast<ContextJob*>(argument);
  pthread_setname_np(pthread_self(), kContextThreadName);
  try {
    job.context.emplace(*job.factory ? (*job.factory)() : createApplicationContext());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s: %s\n", kContextThreadName, failure.what());
    job.failed = true;
  } catch (...) {
    job.failed = true;
  }
  return nullptr;
}

enum class ContextOutcome { Built, ThreadUnavailable, Failed };

// The context is deep data built from constants; it gets a thread with a roomier stack
// than the main thread's.
ContextOutcome buildContextOnItsThread(ContextJob& job) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return ContextOutcome::ThreadUnavailable;
  pthread_t thread;
  const bool created = pthread_attr_setstacksize(&attributes, kContextStackSize) == 0 &&
                       pthread_create(&thread, &attributes, buildContext, &job) == 0;
  pthread_attr_destroy(&attributes);
  if (!created) return ContextOutcome::ThreadUnavailable;
  pthread_join(thread, nullptr);
  return job.failed || !job.context ? ContextOutcome::Failed : ContextOutcome::Built;
}

// Points the web-view runtime at a folder shipped beside the executable. Without a known
// executable folder the variable stays as it is.
Status applyFixedRuntime(const ApplicationContext& context) {
  const auto* fixed =
      std::get_if<FixedRuntime>(&context.configuration.packaging.webViewInstallMode);
  if (fixed == nullptr) return okStatus();
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !executable.has_parent_path()) return okStatus();
  const std::filesystem::path folder = executable.parent_path() / fixed->path;
  if (setenv(kFixedRuntimeVariable, folder.c_str(), 1) != 0) {
    return Error{std::strerror(errno)};
  }
  return okStatus();
}

// Steps that register the command groups and the shared state; any failure is a run failure.
Status assemble(AppCore& core, const RunOptions& options) {
  if (!core.platform().eventLoop().isMainThread()) {
    return Error{"the event loop can only be created on the main thread"};
  }
  for (auto& group : commands::makeBuiltInGroups()) {
    if (Status registered = core.registerCommandGroup(std::move(group)); !registered) {
      return registered;
    }
  }
  for (const auto& group : options.extraGroups) {
    if (Status registered = core.registerCommandGroup(group); !registered) return registered;
  }
  core.createSharedState(EnvironmentRecord{readProcessArguments()});
  if (Status registered = core.registerCommandGroup(bridge::makeChannelGroup()); !registered) {
    return registered;
  }
  core.recordMainThread();
  return okStatus();
}

// The first loop iteration: every configured window marked for creation, in order.
void createConfiguredWindows(AppCore& core) {
  for (const WindowSettings& settings : core.context().configuration.app.windows) {
    if (!settings.create) continue;
    if (Status created = window::createWindowWithWebView(core, settings); !created) {
      core.reportFatal(std::string(kSetupFailurePrefix) + created.error());
      return;
    }
  }
}

}  // namespace

int runApplication(platform::Platform& platform, RunOptions options) {
  std::string invokeKey;
  try {
    invokeKey = makeInvokeKey();
  } catch (const std::exception& failure) {
    writeLine(failure.what());
    return AppCore::kFailureExitCode;
  }

  ContextJob job;
  job.factory = &options.contextFactory;
  switch (buildContextOnItsThread(job)) {
    case ContextOutcome::ThreadUnavailable:
      writeLine("unable to create thread with 8MiB stack");
      return AppCore::kFailureExitCode;
    case ContextOutcome::Failed:
      writeLine(kContextFailureLine);
      return AppCore::kFailureExitCode;
    case ContextOutcome::Built:
      break;
  }

  auto core = AppCore::create(std::make_shared<const ApplicationContext>(std::move(*job.context)),
                              std::move(invokeKey), platform);
  job.context.reset();
  if (options.onCoreCreated) options.onCoreCreated(core);

  if (Status applied = applyFixedRuntime(core->context()); !applied) {
    writeLine(applied.error());
    return AppCore::kFailureExitCode;
  }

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
