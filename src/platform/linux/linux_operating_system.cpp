// The Linux implementation of the operating-system services.

#include <pthread.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/operating_system.h"

namespace tesvine::platform {
namespace {

struct ThreadJob {
  const char* name;
  const std::function<void()>* body;
};

void* runThreadJob(void* argument) {
  const auto& job = *static_cast<ThreadJob*>(argument);
  pthread_setname_np(pthread_self(), job.name);
  // An exception must not unwind off a thread; the caller's body reports its own failures.
  try {
    (*job.body)();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s: %s\n", job.name, failure.what());
  } catch (...) {
    std::fprintf(stderr, "%s: unknown failure\n", job.name);
  }
  return nullptr;
}

class LinuxOperatingSystem final : public OperatingSystem {
 public:
  std::vector<std::string> processArguments() const override {
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < raw.size()) {
      std::size_t end = raw.find('\0', start);
      if (end == std::string::npos) end = raw.size();
      arguments.emplace_back(raw, start, end - start);
      start = end + 1;
    }
    return arguments;
  }

  std::optional<std::filesystem::path> executablePath() const override {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty()) return std::nullopt;
    return path;
  }

  bool runOnNewThread(std::size_t stackSize, const char* name,
                      const std::function<void()>& body) override {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    ThreadJob job{name, &body};
    pthread_t thread;
    const bool created = pthread_attr_setstacksize(&attributes, stackSize) == 0 &&
                         pthread_create(&thread, &attributes, runThreadJob, &job) == 0;
    pthread_attr_destroy(&attributes);
    if (!created) return false;
    pthread_join(thread, nullptr);
    return true;
  }

  void nameThread(std::thread& thread, const char* name) override {
    pthread_setname_np(thread.native_handle(), name);
  }

  // Linux keeps no such register: where the user's folders are is the XDG rules' to say,
  // which the path commands apply themselves.
  std::optional<std::filesystem::path> knownFolder(KnownFolder) const override {
    return std::nullopt;
  }

  // getrandom may return fewer bytes than asked (large requests) or be interrupted.
  void fillSecureRandom(std::span<std::uint8_t> out) override {
    std::uint8_t* data = out.data();
    std::size_t size = out.size();
    while (size > 0) {
      ssize_t got = ::getrandom(data, size, 0);
      if (got < 0) {
        if (errno == EINTR) continue;
        throw std::system_error(errno, std::generic_category(), "getrandom");
      }
      data += got;
      size -= static_cast<std::size_t>(got);
    }
  }
};

}  // namespace

OperatingSystem& systemOperatingSystem() {
  static LinuxOperatingSystem system;
  return system;
}

}  // namespace tesvine::platform
