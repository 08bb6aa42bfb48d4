/*
 * Forwards the process, thread and randomness calls to the running system's object and answers
 * folder lookups from its own map, so a folder set here is seen only through this object.
 */
#include "platform/headless/headless_operating_system.h"

namespace tesvine::platform::headless {

std::vector<std::string> HeadlessOperatingSystem::processArguments() const {
  return systemOperatingSystem().processArguments();
}

std::optional<std::filesystem::path> HeadlessOperatingSystem::executablePath() const {
  return systemOperatingSystem().executablePath();
}

bool HeadlessOperatingSystem::runOnNewThread(std::size_t stackSize, const char* name,
                                             const std::function<void()>& body) {
  return systemOperatingSystem().runOnNewThread(stackSize, name, body);
}

void HeadlessOperatingSystem::nameThread(std::thread& thread, const char* name) {
  systemOperatingSystem().nameThread(thread, name);
}

void HeadlessOperatingSystem::fillSecureRandom(std::span<std::uint8_t> out) {
  systemOperatingSystem().fillSecureRandom(out);
}

std::optional<std::filesystem::path> HeadlessOperatingSystem::knownFolder(
    KnownFolder folder) const {
  auto found = folders_.find(folder);
  if (found == folders_.end()) return std::nullopt;
  return found->second;
}

void HeadlessOperatingSystem::setKnownFolder(KnownFolder folder,
                                             std::optional<std::filesystem::path> path) {
  // Absence from the map is how an unknown folder is stored, so nullopt erases the entry instead
  // of keeping an empty path; erasing a folder that was not set changes nothing.
  if (path) {
    folders_[folder] = std::move(*path);
  } else {
    folders_.erase(folder);
  }
}

}  // namespace tesvine::platform::headless
