#pragma once
// The few operating-system services the portable code needs, so that no core file calls
// the operating system itself. Each build links exactly one implementation.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace tesvine::platform {

// The user's folders that the system keeps track of. On Windows each is a known folder
// except TemporaryFiles, which is the temporary-files folder of the process's user.
enum class KnownFolder {
  Music,
  LocalAppData,
  RoamingAppData,
  Documents,
  Downloads,
  Pictures,
  Public,
  Videos,
  Desktop,
  Profile,
  Templates,
  TemporaryFiles,
};

class OperatingSystem {
 public:
  virtual ~OperatingSystem() = default;

  // The process's argument list, as the process was started.
  virtual std::vector<std::string> processArguments() const = 0;
  // The running executable's absolute path, when the system tells it.
  virtual std::optional<std::filesystem::path> executablePath() const = 0;

  // Runs `body` on a new thread with a stack of `stackSize` bytes, named `name`, and waits
  // for it to end. False, without running `body`, when no such thread could be made.
  virtual bool runOnNewThread(std::size_t stackSize, const char* name,
                              const std::function<void()>& body) = 0;
  // Names a running thread for debuggers and process listings; best effort.
  virtual void nameThread(std::thread& thread, const char* name) = 0;

  // Fills `out` completely from the system's cryptographically secure random source, or
  // throws std::system_error.
  virtual void fillSecureRandom(std::span<std::uint8_t> out) = 0;

  // Where `folder` is, asked of the system at each call (the user may move it meanwhile);
  // an absolute path without a trailing separator. nullopt when the system cannot say or
  // has no such service.
  virtual std::optional<std::filesystem::path> knownFolder(KnownFolder folder) const = 0;

  std::uint32_t secureRandomU32();
};

// The implementation for the system this build runs on.
OperatingSystem& systemOperatingSystem();

}  // namespace tesvine::platform
