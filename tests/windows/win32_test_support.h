#pragma once
// One Win32 backend per test program, opened on the main thread as start-up opens it, and a
// way to let the window system deliver what was posted.

#include <windows.h>

#include "platform/windows/win32_platform.h"

namespace tesvine::platform::windows::testing {

inline Win32Platform& backend() {
  static Win32Platform* platform = [] {
    auto* made = new Win32Platform(nullptr);
    if (!made->openEventLoop()) std::abort();
    return made;
  }();
  return *platform;
}

// Dispatches every message already queued for this thread.
inline void pumpMessages() {
  for (int round = 0; round < 3; ++round) backend().eventLoop().pumpPending();
}

}  // namespace tesvine::platform::windows::testing
