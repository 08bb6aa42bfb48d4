// The Windows implementation of the operating-system services.

#include <windows.h>
// After windows.h, which they need.
#include <bcrypt.h>
#include <knownfolders.h>
#include <process.h>
#include <pthread.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <exception>
#include <system_error>

#include "platform/operating_system.h"
#include "platform/windows/system_functions.h"
#include "platform/windows/wide_text.h"

namespace tesvine::platform {
namespace {

using windows::systemFunction;
using windows::toUtf8;
using windows::toWide;

void describeThread(HANDLE thread, const char* name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto setDescription =
      systemFunction<SetDescription>(L"kernel32.dll", "SetThreadDescription");
  if (setDescription && thread) setDescription(thread, toWide(name).c_str());
}

struct ThreadJob {
  const char* name;
  const std::function<void()>* body;
};

unsigned __stdcall runThreadJob(void* argument) {
  const auto& job = *static_cast<ThreadJob*>(argument);
  describeThread(GetCurrentThread(), job.name);
  // An exception must not unwind off a thread; the caller's body reports its own failures.
  try {
    (*job.body)();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s: %s\n", job.name, failure.what());
  } catch (...) {
    std::fprintf(stderr, "%s: unknown failure\n", job.name);
  }
  return 0;
}

const KNOWNFOLDERID& knownFolderId(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::Music:
      return FOLDERID_Music;
    case KnownFolder::LocalAppData:
      return FOLDERID_LocalAppData;
    case KnownFolder::RoamingAppData:
      return FOLDERID_RoamingAppData;
    case KnownFolder::Documents:
      return FOLDERID_Documents;
    case KnownFolder::Downloads:
      return FOLDERID_Downloads;
    case KnownFolder::Pictures:
      return FOLDERID_Pictures;
    case KnownFolder::Public:
      return FOLDERID_Public;
    case KnownFolder::Videos:
      return FOLDERID_Videos;
    case KnownFolder::Desktop:
      return FOLDERID_Desktop;
    case KnownFolder::Profile:
      return FOLDERID_Profile;
    case KnownFolder::Templates:
      return FOLDERID_Templates;
    case KnownFolder::TemporaryFiles:
      break;
  }
  return FOLDERID_LocalAppData;  // not reached: the caller answers TemporaryFiles itself
}

// "C:\Temp\" names the same folder as "C:\Temp"; only a root keeps its separator.
std::wstring withoutTrailingSeparator(std::wstring folder) {
  while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/') &&
         folder[folder.size() - 2] != L':') {
    folder.pop_back();
  }
  return folder;
}

std::optional<std::filesystem::path> temporaryFilesFolder() {
  using GetTempPath2 = DWORD(WINAPI*)(DWORD, LPWSTR);
  // The newer call gives processes of the system account a folder of their own.
  static const auto getTempPath2 = systemFunction<GetTempPath2>(L"kernel32.dll", "GetTempPath2W");
  // The call's own limit: MAX_PATH + 1 characters and the terminator.
  wchar_t buffer[MAX_PATH + 2] = {};
  const DWORD length =
      getTempPath2 ? getTempPath2(MAX_PATH + 2, buffer) : GetTempPathW(MAX_PATH + 2, buffer);
  if (length == 0 || length > MAX_PATH + 1) return std::nullopt;
  return std::filesystem::path(withoutTrailingSeparator(std::wstring(buffer, length)));
}

class WindowsOperatingSystem final : public OperatingSystem {
 public:
  std::vector<std::string> processArguments() const override {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!list) return arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(toUtf8(list[i]));
    LocalFree(list);
    return arguments;
  }

  std::optional<std::filesystem::path> executablePath() const override {
    // Long paths do not fit MAX_PATH; grow until the name is not cut.
    for (DWORD capacity = MAX_PATH; capacity <= 32768 * 2; capacity *= 2) {
      std::wstring buffer(capacity, L'\0');
      const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), capacity);
      if (length == 0) return std::nullopt;
      if (length < capacity) {
        buffer.resize(length);
        return std::filesystem::path(buffer);
      }
    }
    return std::nullopt;
  }

  bool runOnNewThread(std::size_t stackSize, const char* name,
                      const std::function<void()>& body) override {
    if (stackSize > UINT_MAX) return false;
    ThreadJob job{name, &body};
    // The size is the stack's reservation, as the process's main stack is.
    const auto handle = _beginthreadex(nullptr, static_cast<unsigned>(stackSize), runThreadJob,
                                       &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == 0) return false;
    const auto thread = reinterpret_cast<HANDLE>(handle);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return true;
  }

  void nameThread(std::thread& thread, const char* name) override {
    describeThread(pthread_gethandle(thread.native_handle()), name);
  }

  std::optional<std::filesystem::path> knownFolder(KnownFolder folder) const override {
    if (folder == KnownFolder::TemporaryFiles) return temporaryFilesFolder();
    PWSTR found = nullptr;
    std::optional<std::filesystem::path> path;
    // KF_FLAG_DEFAULT: the folder as the user configured it, without creating it.
    if (SHGetKnownFolderPath(knownFolderId(folder), KF_FLAG_DEFAULT, nullptr, &found) == S_OK &&
        found && found[0] != L'\0') {
      path = std::filesystem::path(withoutTrailingSeparator(found));
    }
    CoTaskMemFree(found);
    return path;
  }

  // ProcessPrng never fails once found; BCryptGenRandom stands in where it is missing.
  void fillSecureRandom(std::span<std::uint8_t> out) override {
    using ProcessPrngFunction = BOOL(WINAPI*)(PBYTE, SIZE_T);
    static const auto processPrng =
        systemFunction<ProcessPrngFunction>(L"bcryptprimitives.dll", "ProcessPrng");
    if (out.empty()) return;
    if (processPrng && processPrng(out.data(), out.size())) return;
    std::uint8_t* data = out.data();
    std::size_t size = out.size();
    while (size > 0) {
      const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(size, ULONG_MAX));
      const NTSTATUS status =
          BCryptGenRandom(nullptr, data, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
      if (status < 0) {
        throw std::system_error(static_cast<int>(status), std::system_category(),
                                "BCryptGenRandom");
      }
      data += chunk;
      size -= chunk;
    }
  }
};

}  // namespace

OperatingSystem& systemOperatingSystem() {
  static WindowsOperatingSystem system;
  return system;
}

}  // namespace tesvine::platform
