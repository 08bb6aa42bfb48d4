#pragma once
// Functions that only newer Windows versions (or not Wine) have are looked up at run time,
// so that the executable starts everywhere and falls back where one is missing.

#include <windows.h>

namespace tesvine::platform::windows {

template <typename Function>
Function systemFunction(const wchar_t* module, const char* name) {
  HMODULE handle = GetModuleHandleW(module);
  if (!handle) handle = LoadLibraryExW(module, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!handle) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

// The build number of the running system (RtlGetVersion does not lie about it the way
// GetVersionEx does for programs without a compatibility manifest).
DWORD systemBuildNumber();

// The DPI of a monitor (96 where the system cannot say) and the frame of a window style at
// a DPI.
UINT monitorDpi(HMONITOR monitor);
UINT windowDpi(HWND window);
RECT adjustedWindowRect(RECT client, DWORD style, DWORD exStyle, UINT dpi);

// Per-monitor DPI awareness, the newest kind the system offers; once per process.
void declareDpiAwareness();

}  // namespace tesvine::platform::windows
