/*
 * Decides whether applications should look light or dark and asks the window manager to paint
 * title bars to match. The theme library lookups and the title bar change are gated on the Windows
 * build number, so older systems pass through with no effect. The choice tries high contrast, then
 * the registry, then the theme library, and stops at the first that settles it.
 */
#include "platform/windows/title_bar_theme.h"

#include <dwmapi.h>

#include "platform/windows/system_functions.h"

namespace tesvine::platform::windows {
namespace {

constexpr DWORD kFirstDarkModeBuild = 17763;
constexpr DWORD kDocumentedAttributeBuild = 18986;
constexpr DWORD kOldDarkModeAttribute = 19;
constexpr DWORD kDarkModeAttribute = 20;

bool darkModeSupported() {
  return systemBuildNumber() >= kFirstDarkModeBuild;
}

bool highContrast() {
  HIGHCONTRASTW contrast{};
  // The call needs cbSize filled in beforehand; if it fails, high contrast counts as off.
  contrast.cbSize = sizeof contrast;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

// The theme library's unnamed exports (by ordinal) are the only way to these two on the
// systems that have them.
template <typename Function>
Function themeOrdinal(WORD ordinal) {
  if (!darkModeSupported()) return nullptr;
  // The module is not freed, because callers keep the function pointer in a static for the rest of
  // the process.
  HMODULE theme = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!theme) return nullptr;
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(theme, MAKEINTRESOURCEA(ordinal))));
}

}  // namespace

Theme systemAppTheme() {
  if (highContrast()) return Theme::Light;
  DWORD value = 1;
  DWORD size = sizeof value;
  const LSTATUS status = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
  // Any nonzero value means light; only a failed read goes on to the theme library.
  if (status == ERROR_SUCCESS) return value == 0 ? Theme::Dark : Theme::Light;
  using ShouldUseDarkFunction = bool(WINAPI*)();
  static const auto shouldUseDark = themeOrdinal<ShouldUseDarkFunction>(132);
  return shouldUseDark && shouldUseDark() ? Theme::Dark : Theme::Light;
}

void allowDarkModeForApp() {
  using SetPreferredModeFunction = int(WINAPI*)(int);
  static const auto setPreferredMode = themeOrdinal<SetPreferredModeFunction>(135);
  if (setPreferredMode) setPreferredMode(1 /* allow dark */);
}

void applyTitleBarTheme(HWND window, Theme theme) {
  if (!darkModeSupported() || !window) return;
  const BOOL dark = theme == Theme::Dark;
  const DWORD build = systemBuildNumber();
  // Builds 17763 to 18985 take attribute 19, and 18986 onwards take 20.
  if (build >= kDocumentedAttributeBuild) {
    DwmSetWindowAttribute(window, kDarkModeAttribute, &dark, sizeof dark);
  } else {
    DwmSetWindowAttribute(window, kOldDarkModeAttribute, &dark, sizeof dark);
  }
}

}  // namespace tesvine::platform::windows
