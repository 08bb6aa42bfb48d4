#include "platform/windows/win32_native_window.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <utility>

#include "platform/windows/system_functions.h"
#include "platform/windows/title_bar_theme.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_screens.h"

namespace tesvine::platform::windows {
namespace {

bool registerWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcW;  // each window installs its own below
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClassName;
    // Shown wherever the web view is not: before its controller is in, and after the
    // engine's browser process ended and closed it, until a new one is made.
    windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

// Keeps a large unsigned size positive as a LONG and leaves room to add a frame without overflow:
// 4294967295 becomes 1073741823, while 1280 stays 1280.
LONG clampLong(std::uint32_t value) {
  return static_cast<LONG>(std::min<std::uint32_t>(value, INT_MAX / 2));
}

// A rectangle turned inside out gives 0, where a plain cast to unsigned would give a huge size.
// For left -8 and right 1288 the width is 1296.
PhysicalSize sizeOf(const RECT& rect) {
  return {static_cast<std::uint32_t>(std::max<LONG>(0, rect.right - rect.left)),
          static_cast<std::uint32_t>(std::max<LONG>(0, rect.bottom - rect.top))};
}

}  // namespace

Win32NativeWindow::Win32NativeWindow(Win32EventLoop& loop, WindowEvents events)
    : loop_(loop), events_(std::move(events)) {}

Result<std::unique_ptr<Win32NativeWindow>> Win32NativeWindow::create(
    Win32EventLoop& loop, const WindowDescription& description, WindowEvents events) {
  if (!registerWindowClass()) return Error{"failed to create window"};
  std::unique_ptr<Win32NativeWindow> self(new Win32NativeWindow(loop, std::move(events)));
  self->decorations_ = description.decorations;
  self->resizable_ = description.resizable;
  self->maximizable_ = description.maximizable;
  self->minimizable_ = description.minimizable;
  self->closable_ = description.closable;
  self->skipTaskbar_ = description.skipTaskbar;
  self->alwaysOnTop_ = description.alwaysOnTop;
  self->minInnerSize_ = description.minInnerSize;
  self->maxInnerSize_ = description.maxInnerSize;
  self->fixedTheme_ = description.theme;
  self->applicationName_ = description.applicationName;

  // The frame is the one of the monitor the sizes were converted with.
  const UINT dpi =
      static_cast<UINT>(std::lround(description.scaleFactor * USER_DEFAULT_SCREEN_DPI));
  const RECT outer = adjustedWindowRect(
      RECT{0, 0, clampLong(description.innerSize.width), clampLong(description.innerSize.height)},
      self->style(), self->exStyle(), dpi ? dpi : USER_DEFAULT_SCREEN_DPI);
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  if (description.outerPosition) {
    x = description.outerPosition->x;
    y = description.outerPosition->y;
  }
  HWND window =
      CreateWindowExW(self->exStyle(), kWindowClassName, toWide(description.title).c_str(),
                      self->style(), x, y, outer.right - outer.left, outer.bottom - outer.top,
                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) return Error{"failed to create window"};
  self->window_ = window;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self.get()));
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));

  // The taskbar and the task switcher take the large icon from the small one.
  SendMessageW(window, WM_SETICON, ICON_BIG, 0);
  if (description.icon) self->setIcon(*description.icon);
  if (!self->closable_) {
    EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  }
  self->theme_ = self->fixedTheme_.value_or(systemAppTheme());
  applyTitleBarTheme(window, self->theme_);
  if (description.maximized) {
    ShowWindow(window, description.visible ? SW_SHOWMAXIMIZED : SW_HIDE);
  }
  if (description.visible) {
    ShowWindow(window, description.focus ? SW_SHOW : SW_SHOWNOACTIVATE);
    if (description.focus) SetForegroundWindow(window);
  }
  if (description.fullscreen) self->setFullscreen(true);
  return self;
}

Win32NativeWindow::~Win32NativeWindow() {
  if (window_) {
    // The window outlives no owner: its procedure must not reach this object any more.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    // With the user data cleared, WM_DESTROY no longer reaches handle(), so the gone handler is
    // called by hand. The `destroyed` event is not raised on this path.
    if (gone_) gone_(window_);
    DestroyWindow(window_);
  }
}

// Without decorations the window is a bare pop-up, and `resizable_` and `maximizable_` add nothing
// to its style. Visibility and the maximized or minimized state are not part of the result.
DWORD Win32NativeWindow::style() const {
  DWORD style = WS_CLIPCHILDREN;
  if (decorations_) {
    style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    if (resizable_) style |= WS_THICKFRAME;
    if (maximizable_) style |= WS_MAXIMIZEBOX;
    if (minimizable_) style |= WS_MINIMIZEBOX;
  } else {
    style |= WS_POPUP;
    if (minimizable_) style |= WS_MINIMIZEBOX;
  }
  return style;
}

DWORD Win32NativeWindow::exStyle() const {
  DWORD style = 0;
  if (skipTaskbar_) style |= WS_EX_TOOLWINDOW;
  if (alwaysOnTop_) style |= WS_EX_TOPMOST;
  return style;
}

// Puts changed decoration flags on the live window. The bits for visible, maximized and minimized
// are carried over from the current style, because style() leaves them out and writing it alone
// would lose them.
void Win32NativeWindow::applyStyle() {
  if (!window_) return;
  const LONG_PTR visible =
      GetWindowLongPtrW(window_, GWL_STYLE) & (WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
  SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>(style()) | visible);
  // Windows caches the frame, so a new style shows only after SWP_FRAMECHANGED. The other flags
  // leave position, size, order and activation alone.
  SetWindowPos(window_, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Adds the frame for the present style and the window's current DPI, so the result has to be
// worked out again after either changes.
PhysicalSize Win32NativeWindow::outerForInner(PhysicalSize inner) const {
  const RECT outer = adjustedWindowRect(RECT{0, 0, clampLong(inner.width), clampLong(inner.height)},
                                        style(), exStyle(), windowDpi(window_));
  return sizeOf(outer);
}

LRESULT CALLBACK Win32NativeWindow::procedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  auto* self = reinterpret_cast<Win32NativeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  LRESULT result = 0;
  // If handle() throws, the loop keeps the failure and `result` stays 0, which is what the system
  // gets as the answer.
  self->loop_.guard([&] { result = self->handle(message, wParam, lParam); });
  return result;
}

LRESULT Win32NativeWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // A local copy of the handle, because window_ becomes null while a close or destroy message is
  // being handled.
  HWND window = window_;
  switch (message) {
    // The limits are stored as inner sizes, but the system tracks outer ones, so they are
    // converted on every request. A limit that is not set leaves the system's value in place.
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      if (minInnerSize_) {
        const PhysicalSize outer = outerForInner(*minInnerSize_);
        limits->ptMinTrackSize = {clampLong(outer.width), clampLong(outer.height)};
      }
      if (maxInnerSize_) {
        const PhysicalSize outer = outerForInner(*maxInnerSize_);
        limits->ptMaxTrackSize = {clampLong(outer.width), clampLong(outer.height)};
      }
      return 0;
    }
    case WM_SIZE: {
      const PhysicalSize size{LOWORD(lParam), HIWORD(lParam)};
      // The internal client handler hears of every size change, minimizing included. The public
      // event skips minimizing, where the client area is not a real size chosen for the window.
      if (clientResized_) clientResized_(size);
      if (wParam != SIZE_MINIMIZED && events_.resized) events_.resized(size);
      return 0;
    }
    case WM_MOVE:
      if (events_.moved) events_.moved(outerPosition());
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      const bool focused = message == WM_SETFOCUS;
      // Only a real change is reported, so a repeated focus message raises no second event.
      if (focused != focused_) {
        focused_ = focused;
        if (events_.focusChanged) events_.focusChanged(focused);
      }
      return 0;
    }
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      // The suggested rectangle is applied before the event is raised, so innerSize() below
      // already gives the new size. The low word is the new DPI: 144 / 96 reports a scale of 1.5.
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      if (events_.scaleChanged) {
        events_.scaleChanged(static_cast<double>(LOWORD(wParam)) / USER_DEFAULT_SCREEN_DPI,
                             innerSize());
      }
      return 0;
    }
    case WM_SETTINGCHANGE:
      // lParam may be null, so it is tested before it is read as the name of the changed setting.
      if (lParam &&
          std::wcscmp(reinterpret_cast<const wchar_t*>(lParam), L"ImmersiveColorSet") == 0) {
        followSystemTheme();
      }
      break;
    case WM_COMMAND:
      if (lParam == 0) {  // menus and accelerators; controls name themselves
        if (commandHandler_ && commandHandler_(LOWORD(wParam))) return 0;
      }
      break;
    case WM_CLOSE:
      // Without a handler, closing is allowed. Returning 0 either way matters, because
      // DefWindowProcW would destroy the window even after a refusal.
      if (!events_.closeRequested || events_.closeRequested()) destroy();
      return 0;
    case WM_DESTROY:
      // Both links are cut before the callbacks run. Methods called from them find a null window_
      // and leave the window alone, and messages that still follow go straight to DefWindowProcW.
      window_ = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      // The handler is taken out before the call, so it runs once at most.
      if (gone_) std::exchange(gone_, nullptr)(window);
      if (events_.destroyed) events_.destroyed();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A theme fixed in the description wins over the system's. If the system theme is the one already
// applied, nothing is repainted and no event is raised.
void Win32NativeWindow::followSystemTheme() {
  if (fixedTheme_) return;
  const Theme system = systemAppTheme();
  if (system == theme_) return;
  theme_ = system;
  applyTitleBarTheme(window_, theme_);
  // Repaint the frame now rather than on the next activation.
  if (window_) {
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  if (events_.themeChanged) events_.themeChanged(theme_);
}

std::string Win32NativeWindow::title() const {
  if (!window_) return {};
  const int length = GetWindowTextLengthW(window_);
  // One extra character makes room for the terminator that GetWindowTextW writes. The text is then
  // cut to the count actually copied, and a failed call gives an empty title.
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  const int copied = GetWindowTextW(window_, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return toUtf8(text);
}

// The client area's top left corner in screen coordinates. Without a window it is 0, 0.
PhysicalPosition Win32NativeWindow::innerPosition() const {
  POINT origin{0, 0};
  if (window_) ClientToScreen(window_, &origin);
  return {origin.x, origin.y};
}

PhysicalPosition Win32NativeWindow::outerPosition() const {
  RECT rect{};
  if (window_) GetWindowRect(window_, &rect);
  return {rect.left, rect.top};
}

PhysicalSize Win32NativeWindow::innerSize() const {
  RECT rect{};
  if (window_) GetClientRect(window_, &rect);
  return sizeOf(rect);
}

PhysicalSize Win32NativeWindow::outerSize() const {
  RECT rect{};
  if (window_) GetWindowRect(window_, &rect);
  return sizeOf(rect);
}

double Win32NativeWindow::scaleFactor() const {
  return static_cast<double>(windowDpi(window_)) / USER_DEFAULT_SCREEN_DPI;
}

bool Win32NativeWindow::isVisible() const {
  return window_ && IsWindowVisible(window_);
}

bool Win32NativeWindow::isMaximized() const {
  return window_ && IsZoomed(window_);
}

// Mixes wishes kept in members with live answers from the system. Focus is asked of the foreground
// window and not taken from focused_, which turns false when a child control takes the keyboard.
WindowStates Win32NativeWindow::states() const {
  WindowStates states;
  states.fullscreen = fullscreen_;
  states.minimized = window_ && IsIconic(window_);
  states.maximized = isMaximized();
  states.focused = window_ && GetForegroundWindow() == window_;
  states.decorated = decorations_;
  states.resizable = resizable_;
  states.maximizable = maximizable_;
  states.minimizable = minimizable_;
  states.closable = closable_;
  states.visible = isVisible();
  states.enabled = window_ && IsWindowEnabled(window_);
  states.alwaysOnTop = alwaysOnTop_;
  return states;
}

std::optional<MonitorInfo> Win32NativeWindow::currentMonitor() const {
  if (!window_) return std::nullopt;
  // MONITOR_DEFAULTTONULL gives a null monitor for a window that is off every screen, where
  // setFullscreen() asks for the nearest one instead.
  return describeMonitor(MonitorFromWindow(window_, MONITOR_DEFAULTTONULL));
}

void Win32NativeWindow::setIcon(const RgbaImage& image) {
  auto icon = iconFromRgba(image);
  if (!icon || !window_) return;
  // WM_SETICON does not take ownership, so icon_ keeps the icon alive while the window shows it.
  // An image that cannot be converted leaves the present icon in use.
  icon_ = std::move(*icon);
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.get()));
}

void Win32NativeWindow::show() {
  if (window_) ShowWindow(window_, SW_SHOW);
}

void Win32NativeWindow::hide() {
  if (window_) ShowWindow(window_, SW_HIDE);
}

void Win32NativeWindow::maximize() {
  if (window_) ShowWindow(window_, SW_MAXIMIZE);
}

void Win32NativeWindow::unmaximize() {
  // SW_RESTORE also brings back a minimized window, so it is used only when the window really is
  // maximized. unminimize() has the matching check, without which it would undo a maximized state.
  if (window_ && IsZoomed(window_)) ShowWindow(window_, SW_RESTORE);
}

void Win32NativeWindow::minimize() {
  if (window_) ShowWindow(window_, SW_MINIMIZE);
}

void Win32NativeWindow::unminimize() {
  if (window_ && IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
}

void Win32NativeWindow::focus() {
  if (!window_) return;
  // The window is brought to the foreground first and then given the keyboard focus.
  SetForegroundWindow(window_);
  SetFocus(window_);
}

void Win32NativeWindow::setTitle(const std::string& title) {
  if (window_) SetWindowTextW(window_, toWide(title).c_str());
}

// Takes the size of the client area, as the limits do. SetWindowPos sends WM_SIZE before it
// returns, so the resize callbacks run within this call.
void Win32NativeWindow::setInnerSize(PhysicalSize size) {
  if (!window_) return;
  const PhysicalSize outer = outerForInner(size);
  SetWindowPos(window_, nullptr, 0, 0, clampLong(outer.width), clampLong(outer.height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A new minimum applies at once, and each side grows only if it is too small: a window of 640 by
// 700 with a minimum of 800 by 600 becomes 800 by 700. An empty value removes the limit and
// resizes nothing.
void Win32NativeWindow::setMinInnerSize(std::optional<PhysicalSize> size) {
  minInnerSize_ = size;
  if (size && window_) {
    const PhysicalSize now = innerSize();
    if (now.width < size->width || now.height < size->height) {
      setInnerSize({std::max(now.width, size->width), std::max(now.height, size->height)});
    }
  }
}

// The counterpart for the maximum: 1000 by 500 under a limit of 800 by 600 shrinks to 800 by 500.
void Win32NativeWindow::setMaxInnerSize(std::optional<PhysicalSize> size) {
  maxInnerSize_ = size;
  if (size && window_) {
    const PhysicalSize now = innerSize();
    if (now.width > size->width || now.height > size->height) {
      setInnerSize({std::min(now.width, size->width), std::min(now.height, size->height)});
    }
  }
}

void Win32NativeWindow::setOuterPosition(PhysicalPosition position) {
  if (window_) {
    SetWindowPos(window_, nullptr, position.x, position.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Win32NativeWindow::setFullscreen(bool fullscreen) {
  if (!window_ || fullscreen == fullscreen_) return;
  if (fullscreen) {
    // GetWindowPlacement needs the length filled in. It must run before the style and size change,
    // since it records the normal rectangle and the maximized state to return to.
    placementBeforeFullscreen_.length = sizeof placementBeforeFullscreen_;
    GetWindowPlacement(window_, &placementBeforeFullscreen_);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
    // Set before the window is resized, so that callbacks raised by SetWindowPos already see the
    // new state in states().
    fullscreen_ = true;
    SetWindowLongPtrW(
        window_, GWL_STYLE,
        (GetWindowLongPtrW(window_, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW)) |
            WS_POPUP);
    // The whole monitor and not its work area, so the taskbar is covered. Coordinates may be
    // negative: a screen from -1920 to 0 gives a width of 1920.
    const RECT& area = monitor.rcMonitor;
    SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  } else {
    fullscreen_ = false;
    // The normal style comes back before the placement, so the old rectangle is restored on a
    // window that has its frame again.
    applyStyle();
    SetWindowPlacement(window_, &placementBeforeFullscreen_);
  }
}

// SetWindowPos switches the topmost state of a live window. The member is kept as well, because
// exStyle() and states() read it.
void Win32NativeWindow::setAlwaysOnTop(bool onTop) {
  alwaysOnTop_ = onTop;
  if (window_) {
    SetWindowPos(window_, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void Win32NativeWindow::setDecorations(bool decorated) {
  decorations_ = decorated;
  applyStyle();
}

void Win32NativeWindow::setResizable(bool resizable) {
  resizable_ = resizable;
  applyStyle();
}

void Win32NativeWindow::requestClose() {
  // The same path as the close button, at once: WM_CLOSE asks, and destroys when allowed.
  if (window_) SendMessageW(window_, WM_CLOSE, 0, 0);
}

// Closes without asking. DestroyWindow sends WM_DESTROY, whose handling clears window_, so a
// second call does nothing.
void Win32NativeWindow::destroy() {
  if (window_) DestroyWindow(window_);
}

}  // namespace tesvine::platform::windows
