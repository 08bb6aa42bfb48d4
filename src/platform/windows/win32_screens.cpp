/*
 * Answers questions about monitors, the cursor, the theme and window frames by asking Windows
 * afresh on each call, keeping no state. The monitor queries differ only in how they find a
 * handle; describeMonitor turns it into physical-pixel bounds and a scale factor, or into nothing
 * when there is no such monitor.
 */
#include "platform/windows/win32_screens.h"

#include <cmath>

#include "platform/windows/system_functions.h"
#include "platform/windows/title_bar_theme.h"
#include "platform/windows/wide_text.h"

namespace tesvine::platform::windows {
namespace {

// Clamping keeps an inverted rectangle from wrapping: left 100 and right 40 give width 0, not
// 4294967236.
PhysicalSize sizeOf(const RECT& rect) {
  return {static_cast<std::uint32_t>(std::max<LONG>(0, rect.right - rect.left)),
          static_cast<std::uint32_t>(std::max<LONG>(0, rect.bottom - rect.top))};
}

BOOL CALLBACK collectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  if (auto info = describeMonitor(monitor)) {
    reinterpret_cast<std::vector<MonitorInfo>*>(list)->push_back(std::move(*info));
  }
  // TRUE continues the enumeration, so a monitor that cannot be described is left out without
  // losing the rest.
  return TRUE;
}

}  // namespace

std::optional<MonitorInfo> describeMonitor(HMONITOR monitor) {
  MONITORINFOEXW native{};
  // The size tells GetMonitorInfoW that this is the extended structure, whose szDevice it should
  // fill as well.
  native.cbSize = sizeof native;
  if (!monitor || !GetMonitorInfoW(monitor, &native)) return std::nullopt;
  MonitorInfo info;
  if (native.szDevice[0] != L'\0') info.name = toUtf8(native.szDevice);
  info.position = {native.rcMonitor.left, native.rcMonitor.top};
  info.size = sizeOf(native.rcMonitor);
  info.workPosition = {native.rcWork.left, native.rcWork.top};
  info.workSize = sizeOf(native.rcWork);
  // At 144 DPI this is 144 / 96 = 1.5.
  info.scaleFactor = static_cast<double>(monitorDpi(monitor)) / USER_DEFAULT_SCREEN_DPI;
  return info;
}

std::vector<MonitorInfo> Win32Screens::monitors() const {
  std::vector<MonitorInfo> list;
  EnumDisplayMonitors(nullptr, nullptr, collectMonitor, reinterpret_cast<LPARAM>(&list));
  return list;
}

std::optional<MonitorInfo> Win32Screens::primaryMonitor() const {
  // The primary monitor has its top-left corner at the origin of the virtual screen.
  return describeMonitor(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

std::optional<MonitorInfo> Win32Screens::monitorAt(PhysicalPosition point) const {
  // A point outside every monitor yields a null handle and so nullopt, not the nearest monitor.
  return describeMonitor(MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONULL));
}

CursorPoint Win32Screens::cursorPosition() const {
  POINT point{};
  if (!GetCursorPos(&point)) return {};
  return {static_cast<double>(point.x), static_cast<double>(point.y)};
}

Theme Win32Screens::systemTheme() const {
  return systemAppTheme();
}

FrameExtents Win32Screens::decoratedFrame(double scaleFactor) const {
  const double dpi = std::round(scaleFactor * USER_DEFAULT_SCREEN_DPI);
  // A scale of 1.5 gives 144. NaN, infinities and out-of-range values fail the comparisons and
  // fall back to 96, which also keeps the cast defined.
  const UINT nativeDpi = dpi >= 1 && dpi < 10000 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
  const RECT frame = adjustedWindowRect(RECT{0, 0, 0, 0}, WS_OVERLAPPEDWINDOW, 0, nativeDpi);
  // Around an empty client area the left and top edges come out negative: {-8, -31, 8, 8} becomes
  // 8, 8, 31, 8.
  return {-frame.left, frame.right, -frame.top, frame.bottom};
}

}  // namespace tesvine::platform::windows
