#pragma once
// Shared fixtures for tests that drive the core on the in-process backend.

#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
// After windows.h.
#include <tlhelp32.h>
#endif

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/command_group.h"
#include "context/application_context.h"
#include "host/app_core.h"
#include "platform/headless/headless_platform.h"

namespace tesvine::testing {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("tesvine-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A group that only has a name and a script, for order checks.
class NamedGroup : public bridge::CommandGroup {
 public:
  explicit NamedGroup(std::string name, std::string script = {})
      : name_(std::move(name)), script_(std::move(script)) {}
  std::string_view name() const override { return name_; }
  std::string initScript(const bridge::ScriptEnvironment&) const override { return script_; }
  bool handle(AppCore&, bridge::Invocation) override { return false; }

 private:
  std::string name_;
  std::string script_;
};

// The core on a headless platform, outside any event loop: the test thread is the main
// thread, recorded as such.
struct CoreOnHeadless {
  explicit CoreOnHeadless(ApplicationContext context = createApplicationContext()) {
    core = AppCore::create(std::make_shared<const ApplicationContext>(std::move(context)),
                           "test-invoke-key-0000", platform);
    core->recordMainThread();
  }

  platform::headless::HeadlessPlatform platform;
  std::shared_ptr<AppCore> core;
};

// How many threads of this process carry `name`.
#ifdef _WIN32
// The threads of this process whose description is `name`.
inline int threadsNamed(std::string_view name) {
  using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  const auto getDescription = reinterpret_cast<GetDescription>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (!getDescription || snapshot == INVALID_HANDLE_VALUE) return -1;
  const std::wstring wanted(name.begin(), name.end());
  int count = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
    HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
    if (!thread) continue;
    PWSTR description = nullptr;
    if (SUCCEEDED(getDescription(thread, &description)) && description && wanted == description) {
      ++count;
    }
    LocalFree(description);
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
  return count;
}
#else
inline int threadsNamed(std::string_view name) {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string threadName;
    std::getline(comm, threadName);
    if (threadName == name) ++count;
  }
  return count;
}
#endif

}  // namespace tesvine::testing
