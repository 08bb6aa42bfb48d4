#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "platform/gtk/glib/glib_signals.h"
#include "platform/gtk/gtk_event_loop.h"
#include "platform/gtk/web_view/hung_page_watch.h"
#include "platform/gtk/window/system_theme.h"
#include "platform/native_window.h"
#include "support/result.h"

namespace tesvine::platform::gtk {

// A top-level GtkWindow. Sizes cross the seam in physical pixels: GTK 3 works in
// application pixels, so everything is divided or multiplied by the window's integer scale.
class GtkNativeWindow final : public NativeWindow {
 public:
  static Result<std::unique_ptr<GtkNativeWindow>> create(GtkEventLoop& loop, SystemTheme& theme,
                                                         const WindowDescription& description,
                                                         WindowEvents events);
  ~GtkNativeWindow() override;

  std::string title() const override;
  PhysicalPosition innerPosition() const override;
  PhysicalPosition outerPosition() const override;
  PhysicalSize innerSize() const override;
  PhysicalSize outerSize() const override;
  double scaleFactor() const override;
  bool isVisible() const override;
  bool isMaximized() const override;
  Theme theme() const override;
  // States, monitor and the changes below live in gtk_native_window_states.cpp.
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

  // The toolkit window; null once it has been destroyed.
  GtkWindow* widget() const {
    loop_.assertMainThread();
    return window_;
  }

 private:
  GtkNativeWindow(GtkEventLoop& loop, SystemTheme& theme, WindowEvents events);

  void configure(const WindowDescription& description);
  void connectSignals();
  void applyWindowFunctions();
  void followSystemTheme(Theme system);
  GdkWindowState gdkState() const;
  void applySizeLimits();
  int scale() const;

  static void onRealize(GtkWidget* widget, gpointer self);
  static gboolean onConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
  static void onActiveChanged(GObject* object, GParamSpec* spec, gpointer self);
  static void onScaleChanged(GObject* object, GParamSpec* spec, gpointer self);
  static gboolean onDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void onDestroy(GtkWidget* widget, gpointer self);

  GtkEventLoop& loop_;
  SystemTheme& systemTheme_;
  WindowEvents events_;
  GtkWindow* window_ = nullptr;
  SignalConnections windowSignals_;
  // Asks the user whether to close when a hung page holds a close request.
  std::unique_ptr<HungPageWatch> hungPage_;
  // Cleared when this object dies, so a handler that called out can tell whether to go on.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  std::optional<Theme> fixedTheme_;
  Theme theme_ = Theme::Light;
  int themeSubscription_ = 0;

  bool resizable_ = true;
  bool maximizable_ = true;
  bool minimizable_ = true;
  bool closable_ = true;
  bool alwaysOnTop_ = false;
  std::optional<PhysicalSize> minInnerSize_;
  std::optional<PhysicalSize> maxInnerSize_;

  PhysicalSize lastInnerSize_;
  PhysicalPosition lastOuterPosition_;
  bool active_ = false;
};

}  // namespace tesvine::platform::gtk
