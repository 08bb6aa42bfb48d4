#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include "platform/native_window.h"
#include "platform/windows/native_icon.h"
#include "platform/windows/win32_event_loop.h"
#include "support/result.h"

namespace tesvine::platform::windows {

// The class every top-level window of the host is made from: no class icons (a window gets
// only the small icon it is given), no cursor, and the system's window colour as background
// (what shows while the web view has no controller).
inline constexpr const wchar_t* kWindowClassName = L"Window Class";

// A top-level Win32 window. Sizes cross the seam in physical pixels, as Win32 measures them
// in a per-monitor DPI-aware process.
class Win32NativeWindow final : public NativeWindow {
 public:
  static Result<std::unique_ptr<Win32NativeWindow>> create(Win32EventLoop& loop,
                                                           const WindowDescription& description,
                                                           WindowEvents events);
  ~Win32NativeWindow() override;

  std::string title() const override;
  PhysicalPosition innerPosition() const override;
  PhysicalPosition outerPosition() const override;
  PhysicalSize innerSize() const override;
  PhysicalSize outerSize() const override;
  double scaleFactor() const override;
  bool isVisible() const override;
  bool isMaximized() const override;
  Theme theme() const override { return theme_; }
  WindowStates states() const override;
  std::optional<MonitorInfo> currentMonitor() const override;

  void setIcon(const RgbaImage& icon) override;
  void show() override;
  void hide() override;
  void maximize() override;
  void unmaximize() override;
  void minimize() override;
  void unminimize() override;
  void focus() override;
  void setTitle(const std::string& title) override;
  void setInnerSize(PhysicalSize size) override;
  void setMinInnerSize(std::optional<PhysicalSize> size) override;
  void setMaxInnerSize(std::optional<PhysicalSize> size) override;
  void setOuterPosition(PhysicalPosition position) override;
  void setFullscreen(bool fullscreen) override;
  void setAlwaysOnTop(bool onTop) override;
  void setDecorations(bool decorated) override;
  void setResizable(bool resizable) override;
  void requestClose() override;
  void destroy() override;

  // The product's name as the window was given it, for messages about the window.
  const std::string& applicationName() const { return applicationName_; }
  // The native window; null once it has been destroyed.
  HWND handle() const { return window_; }
  Win32EventLoop& loop() const { return loop_; }
  // The icon set by setIcon (shared with whoever else holds it).
  const SharedIcon& smallIcon() const { return icon_; }

  // WM_COMMAND ids the menus gave out; true when the handler knew the id.
  void setCommandHandler(std::function<bool(WORD id)> handler) {
    commandHandler_ = std::move(handler);
  }
  // Told once when the native window goes, whether the window system destroyed it or this
  // object ended first, so that what the backend keeps by its handle can be dropped before
  // the handle names another window.
  void setGoneHandler(std::function<void(HWND)> handler) { gone_ = std::move(handler); }
  // Told when the client area changes size (the web view follows it).
  void setClientResizeHandler(std::function<void(PhysicalSize)> handler) {
    clientResized_ = std::move(handler);
  }

 private:
  Win32NativeWindow(Win32EventLoop& loop, WindowEvents events);

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  DWORD style() const;
  DWORD exStyle() const;
  void applyStyle();
  PhysicalSize outerForInner(PhysicalSize inner) const;
  void followSystemTheme();

  Win32EventLoop& loop_;
  WindowEvents events_;
  HWND window_ = nullptr;
  SharedIcon icon_;
  std::function<bool(WORD)> commandHandler_;
  std::function<void(PhysicalSize)> clientResized_;
  std::function<void(HWND)> gone_;
  std::string applicationName_;

  std::optional<Theme> fixedTheme_;
  Theme theme_ = Theme::Light;
  bool decorations_ = true;
  bool resizable_ = true;
  bool maximizable_ = true;
  bool minimizable_ = true;
  bool closable_ = true;
  bool skipTaskbar_ = false;
  bool alwaysOnTop_ = false;
  bool focused_ = false;
  bool fullscreen_ = false;
  WINDOWPLACEMENT placementBeforeFullscreen_{};
  std::optional<PhysicalSize> minInnerSize_;
  std::optional<PhysicalSize> maxInnerSize_;
};

}  // namespace tesvine::platform::windows
