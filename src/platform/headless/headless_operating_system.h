#pragma once
// The operating-system services of the in-process backend: the running system's for what
// tests rely on being real (threads, randomness, the process), a table the test fills for
// the user's folders, so that what the core makes of them does not depend on the machine.

#include <filesystem>
#include <map>
#include <optional>

#include "platform/operating_system.h"

namespace tesvine::platform::headless {

class HeadlessOperatingSystem final : public OperatingSystem {
 public:
  std::vector<std::string> processArguments() const override;
  std::optional<std::filesystem::path> executablePath() const override;
  bool runOnNewThread(std::size_t stackSize, const char* name,
                      const std::function<void()>& body) override;
  void nameThread(std::thread& thread, const char* name) override;
  void fillSecureRandom(std::span<std::uint8_t> out) override;

  // The folder set for `folder`; nullopt (the system cannot say) until one is set.
  std::optional<std::filesystem::path> knownFolder(KnownFolder folder) const override;
  // Set-up, before the core asks; nullopt forgets the folder again.
  void setKnownFolder(KnownFolder folder, std::optional<std::filesystem::path> path);

 private:
  std::map<KnownFolder, std::filesystem::path> folders_;
};

}  // namespace tesvine::platform::headless
