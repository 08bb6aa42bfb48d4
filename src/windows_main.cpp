// The shell's entry on Windows: no options, no configuration file. Everything it needs is
// built in. A windowed program; what it writes to the standard error stream is seen only
// when whoever started it kept that stream.

#include <windows.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>

#include "lib/startup.h"
#include "platform/windows/webview2/webview2_engine.h"
#include "platform/windows/win32_platform.h"

int main() {
  constexpr int kFailure = 101;
  // WebView2 through the loader DLL beside the executable; without it, or without an
  // installed runtime, start-up takes the missing-runtime path.
  tesvine::platform::windows::Win32Platform platform(
      tesvine::platform::windows::webview2::makeWebView2Engine(
          tesvine::platform::windows::webview2::installedRuntime()));
  int code = kFailure;
  try {
    code = tesvine::runApplication(platform);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
  } catch (...) {
    std::fputs("the event loop ended with an unknown failure\n", stderr);
  }
  // End at once: windows and the engine are not torn down on the way out.
  std::cout.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  ExitProcess(static_cast<UINT>(code));
}
