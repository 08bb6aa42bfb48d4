/*
 * Reads the Windows build number and handles DPI through functions that may be absent. Each lookup
 * runs once, in a function-local static, and later calls reuse its result, even a null one. Where
 * a DPI function is absent or fails, an older one takes over; windowDpi falls back on monitorDpi.
 * Awareness should be declared before windows are created or DPI is read, since Windows gives
 * scaled values to an unaware process.
 */
#include "platform/windows/system_functions.h"

namespace tesvine::platform::windows {

DWORD systemBuildNumber() {
  using GetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  static const DWORD build = [] {
    const auto getVersion = systemFunction<GetVersionFunction>(L"ntdll.dll", "RtlGetVersion");
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    // RtlGetVersion returns 0 on success. An unknown build becomes 0, which compares as older than
    // any real one.
    if (!getVersion || getVersion(&info) != 0) return DWORD{0};
    return info.dwBuildNumber;
  }();
  return build;
}

UINT monitorDpi(HMONITOR monitor) {
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto getDpi =
      systemFunction<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = 0;
  UINT y = 0;
  // Only the horizontal value is used; Windows reports the same DPI for both axes.
  if (getDpi && monitor && getDpi(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y) == S_OK && x) {
    return x;
  }
  HDC screen = GetDC(nullptr);
  // The fallback is the DPI of the whole screen, whichever monitor was asked for.
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

UINT windowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpi =
      systemFunction<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
  if (getDpi && window) {
    // GetDpiForWindow returns 0 for an invalid window, which leads to the monitor route.
    if (UINT dpi = getDpi(window)) return dpi;
  }
  return monitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

RECT adjustedWindowRect(RECT client, DWORD style, DWORD exStyle, UINT dpi) {
  using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi =
      systemFunction<AdjustForDpiFunction>(L"user32.dll", "AdjustWindowRectExForDpi");
  RECT rect = client;
  if (!(adjustForDpi && adjustForDpi(&rect, style, FALSE, exStyle, dpi))) {
    // Starts again from the client rectangle in case the failed call changed it. This older
    // function takes no DPI, so dpi has no effect here.
    rect = client;
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  }
  return rect;
}

void declareDpiAwareness() {
  // The static's initialiser does the work, so repeated or concurrent calls run it once.
  static const bool declared = [] {
    using ContextFunction = BOOL(WINAPI*)(HANDLE);
    using AwarenessFunction = HRESULT(WINAPI*)(int);
    using AwareFunction = BOOL(WINAPI*)();
    // The branch depends on which function exists, not on whether its call succeeds.
    if (const auto setContext =
            systemFunction<ContextFunction>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
      // Per monitor, version 2; then version 1.
      if (!setContext(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)))) {
        setContext(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-3)));
      }
    } else if (const auto setAwareness =
                   systemFunction<AwarenessFunction>(L"shcore.dll", "SetProcessDpiAwareness")) {
      setAwareness(2 /* PROCESS_PER_MONITOR_DPI_AWARE */);
    } else if (const auto setAware =
                   systemFunction<AwareFunction>(L"user32.dll", "SetProcessDPIAware")) {
      setAware();
    }
    return true;
  }();
  (void)declared;
}

}  // namespace tesvine::platform::windows
