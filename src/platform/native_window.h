#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/geometry.h"

namespace tesvine::platform {

// Everything the core decided about a new top-level window. Sizes and positions are
// physical pixels; the core has already applied the monitor's scale factor.
struct WindowDescription {
  std::string label;
  std::string title;
  // The product's name, for the desktop's own messages about the window ("<name> is not
  // responding").
  std::string applicationName;
  PhysicalSize innerSize;
  std::optional<PhysicalPosition> outerPosition;  // absent: the window system places it
  // A dimension without a limit is 0 in the minimum and the largest value in the maximum.
  std::optional<PhysicalSize> minInnerSize;
  std::optional<PhysicalSize> maxInnerSize;
  double scaleFactor = 1.0;  // of the monitor the sizes were converted with
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool skipTaskbar = false;
  bool alwaysOnTop = false;
  bool alwaysOnBottom = false;
  bool fullscreen = false;
  bool maximized = false;
  bool shadow = true;
  bool transparent = false;
  std::optional<RgbaImage> icon;
  std::optional<Theme> theme;  // absent: follow the system and its changes
  std::optional<Rgba> backgroundColor;
};

// Window happenings, delivered on the main thread.
struct WindowEvents {
  std::function<void(PhysicalSize)> resized;
  std::function<void(PhysicalPosition)> moved;
  std::function<void(bool focused)> focusChanged;
  std::function<void(double scaleFactor, PhysicalSize innerSize)> scaleChanged;
  std::function<void(Theme)> themeChanged;
  // Asked to close (button, keyboard, window manager). Return true to let it close.
  std::function<bool()> closeRequested;
  // The native window is gone. Delivered once.
  std::function<void()> destroyed;
};

// What the window system reports about a window at one moment.
struct WindowStates {
  bool fullscreen = false;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool decorated = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool enabled = true;  // accepts input
  bool alwaysOnTop = false;
};

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  virtual std::string title() const = 0;
  virtual PhysicalPosition innerPosition() const = 0;
  virtual PhysicalPosition outerPosition() const = 0;
  virtual PhysicalSize innerSize() const = 0;
  virtual PhysicalSize outerSize() const = 0;
  virtual double scaleFactor() const = 0;
  virtual bool isVisible() const = 0;
  virtual bool isMaximized() const = 0;
  virtual Theme theme() const = 0;
  virtual WindowStates states() const = 0;
  // The monitor the window system counts the window on; absent when it names none.
  virtual std::optional<MonitorInfo> currentMonitor() const = 0;

  virtual void setIcon(const RgbaImage& icon) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  virtual void minimize() = 0;
  virtual void unminimize() = 0;
  virtual void focus() = 0;
  virtual void setTitle(const std::string& title) = 0;
  virtual void setInnerSize(PhysicalSize size) = 0;
  // Absent: no limit.
  virtual void setMinInnerSize(std::optional<PhysicalSize> size) = 0;
  virtual void setMaxInnerSize(std::optional<PhysicalSize> size) = 0;
  virtual void setOuterPosition(PhysicalPosition position) = 0;
  virtual void setFullscreen(bool fullscreen) = 0;
  virtual void setAlwaysOnTop(bool onTop) = 0;
  virtual void setDecorations(bool decorated) = 0;
  virtual void setResizable(bool resizable) = 0;
  // As if the user asked to close it: `closeRequested` decides.
  virtual void requestClose() = 0;
  // Destroys the native window; `destroyed` follows.
  virtual void destroy() = 0;
};

}  // namespace tesvine::platform
