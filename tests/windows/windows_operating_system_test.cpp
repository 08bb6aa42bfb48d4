/*
 * Checks the operating system layer by its visible effects and against direct Win32 calls. The
 * tests reach it through systemOperatingSystem() and keep their own data in locals, so none needs
 * another to run first. Thread names are read back from the system itself, and folder paths are
 * compared with those the shell and the temporary path call return.
 */
#include <windows.h>
// After windows.h.
#include <gtest/gtest.h>
#include <knownfolders.h>
#include <pthread.h>
#include <shlobj.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/operating_system.h"
#include "platform/windows/wide_text.h"

namespace tesvine::platform {
namespace {

// Looks the call up at run time, so the program still loads where kernel32 lacks it. The text
// returned in that case equals no expected name, so the name checks fail there; a failed query
// gives an empty string.
std::string threadDescription(HANDLE thread) {
  using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  // The step through void* avoids the compiler's warning about casting between unlike function
  // pointer types.
  auto get = reinterpret_cast<GetDescription>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  if (!get) return "(no thread descriptions on this system)";
  PWSTR text = nullptr;
  if (FAILED(get(thread, &text))) return {};
  std::string name = windows::toUtf8(text ? text : L"");
  // The system allocated the text, so it is freed here, after the conversion has copied it.
  LocalFree(text);
  return name;
}

TEST(WindowsOperatingSystem, ArgumentsAndExecutableAreThisTestProgram) {
  auto arguments = systemOperatingSystem().processArguments();
  ASSERT_FALSE(arguments.empty());
  // Only part of the name is sought, because the first argument may come with or without a
  // directory and extension.
  EXPECT_NE(arguments[0].find("windows_backend"), std::string::npos) << arguments[0];
  auto executable = systemOperatingSystem().executablePath();
  ASSERT_TRUE(executable);
  EXPECT_TRUE(executable->is_absolute());
  EXPECT_EQ(executable->filename(), "windows_backend.exe");
}

// The context is built on such a thread: its stack must really be the size asked for.
TEST(WindowsOperatingSystem, NewThreadHasTheStackAndNameAskedForAndIsJoined) {
  std::string name;
  bool deepFrameFitted = false;
  constexpr std::size_t kStackSize = std::size_t{8} * 1024 * 1024;
  const bool ran = systemOperatingSystem().runOnNewThread(kStackSize, "tesvine-probe", [&] {
    name = threadDescription(GetCurrentThread());
    // 6 MiB would overflow the default 2 MiB of a thread.
    volatile char big[6 * 1024 * 1024];
    // Touching both ends makes the stack hold the full 6 MiB, and volatile keeps the writes and
    // reads from being removed. The sum 1 + 2 = 3 shows both bytes were kept.
    big[0] = 1;
    big[sizeof big - 1] = 2;
    deepFrameFitted = big[0] + big[sizeof big - 1] == 3;
  });
  ASSERT_TRUE(ran);
  EXPECT_EQ(name, "tesvine-probe");
  EXPECT_TRUE(deepFrameFitted);

  // The worker waits on this event so that it is still running when its name is set and read.
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread worker([ready] { WaitForSingleObject(ready, INFINITE); });
  systemOperatingSystem().nameThread(worker, "tesvine-worker");
  // The name is visible from outside the thread.
  EXPECT_EQ(threadDescription(pthread_gethandle(worker.native_handle())), "tesvine-worker");
  // Must come before the join, which would otherwise wait forever.
  SetEvent(ready);
  worker.join();
  CloseHandle(ready);
}

TEST(WindowsOperatingSystem, SecureRandomFillsLargeAndOddBuffers) {
  // Past 4 GiB is past one BCryptGenRandom call; 64 MiB and an odd tail keeps the test light.
  std::vector<std::uint8_t> buffer(64 * 1024 * 1024 + 3, 0);
  systemOperatingSystem().fillSecureRandom(buffer);
  auto zero = [](std::span<const std::uint8_t> part) {
    for (auto byte : part) {
      if (byte != 0) return false;
    }
    return true;
  };
  // The buffer began as zeros, and 4096 random bytes are practically never all zero. The second
  // check catches a fill that stopped well before the end.
  EXPECT_FALSE(zero(std::span(buffer).first(4096)));
  EXPECT_FALSE(zero(std::span(buffer).last(4096)));
}

// Wine keeps a user profile in its prefix, with the known folders below it.
TEST(WindowsOperatingSystem, KnownFoldersAreTheSystemsAbsoluteFolders) {
  const struct {
    KnownFolder folder;
    const KNOWNFOLDERID* id;  // null: not a known folder
  } cases[] = {
      {KnownFolder::Music, &FOLDERID_Music},
      {KnownFolder::LocalAppData, &FOLDERID_LocalAppData},
      {KnownFolder::RoamingAppData, &FOLDERID_RoamingAppData},
      {KnownFolder::Documents, &FOLDERID_Documents},
      {KnownFolder::Downloads, &FOLDERID_Downloads},
      {KnownFolder::Pictures, &FOLDERID_Pictures},
      {KnownFolder::Public, &FOLDERID_Public},
      {KnownFolder::Videos, &FOLDERID_Videos},
      {KnownFolder::Desktop, &FOLDERID_Desktop},
      {KnownFolder::Profile, &FOLDERID_Profile},
      {KnownFolder::Templates, &FOLDERID_Templates},
      {KnownFolder::TemporaryFiles, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.folder));
    const auto found = systemOperatingSystem().knownFolder(c.folder);
    // Stops the whole test, since the lines below and the last loop dereference the result.
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->is_absolute()) << found->string();
    const std::wstring text = found->wstring();
    EXPECT_NE(text.back(), L'\\') << found->string();
    std::wstring expected;
    if (c.id) {
      PWSTR path = nullptr;
      // The shell allocates the path; it is copied into expected before being freed.
      ASSERT_EQ(SHGetKnownFolderPath(*c.id, 0, nullptr, &path), S_OK);
      expected = path;
      CoTaskMemFree(path);
    } else {
      wchar_t temp[MAX_PATH + 2] = {};
      // The call returns the length without the terminator, so "C:\Temp\" gives 8 characters and 7
      // remain once the separator is dropped. The arguments are evaluated before assign copies, so
      // temp is already filled.
      expected.assign(temp, GetTempPathW(MAX_PATH + 2, temp));
      expected.pop_back();  // the separator the call ends it with
    }
    EXPECT_EQ(text, expected);
  }
  // These four must also exist on disk; for the others the path alone is compared.
  for (KnownFolder made : {KnownFolder::Documents, KnownFolder::LocalAppData,
                           KnownFolder::RoamingAppData, KnownFolder::TemporaryFiles}) {
    EXPECT_TRUE(std::filesystem::is_directory(*systemOperatingSystem().knownFolder(made)));
  }
}

}  // namespace
}  // namespace tesvine::platform
