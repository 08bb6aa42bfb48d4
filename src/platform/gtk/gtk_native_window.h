#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "platform/gtk/glib_signals.h"
#include "platform/gtk/gtk_event_loop.h"
#include "platform/gtk/system_theme.h"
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

  void setIcon(const RgbaImage& icon) override;
  void hide() override;
  void destroy() override;

  // The toolkit window; null once it has been destroyed.
  GtkWindow* widget() const {
    // GTK objects may be used on the main thread only, so even handing out the pointer is checked.
    loop_.assertMainThread();
    return window_;
  }

 private:
  GtkNativeWindow(GtkEventLoop& loop, SystemTheme& theme, WindowEvents events);

  void configure(const WindowDescription& description);
  void connectSignals();
  void applyWindowFunctions();
  void followSystemTheme(Theme system);
  int scale() const;

  static void onRealize(GtkWidget* widget, gpointer self);
  static gboolean onConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
  static void onActiveChanged(GObject* object, GParamSpec* spec, gpointer self);
  static void onScaleChanged(GObject* object, GParamSpec* spec, gpointer self);
  // For a delete-event, returning TRUE keeps the window open and FALSE lets GTK go on to destroy
  // it.
  static gboolean onDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void onDestroy(GtkWidget* widget, gpointer self);

  // Both references are borrowed: the loop and the theme must outlive this window. GtkPlatform
  // passes those of its session, so its windows have to go before it does.
  GtkEventLoop& loop_;
  SystemTheme& systemTheme_;
  WindowEvents events_;
  GtkWindow* window_ = nullptr;
  SignalConnections windowSignals_;
  // Cleared when this object dies, so a handler that called out can tell whether to go on.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  std::optional<Theme> fixedTheme_;
  Theme theme_ = Theme::Light;
  int themeSubscription_ = 0;

  bool resizable_ = true;
  bool maximizable_ = true;
  bool minimizable_ = true;
  bool closable_ = true;

  PhysicalSize lastInnerSize_;
  PhysicalPosition lastOuterPosition_;
  bool active_ = false;
};

}  // namespace tesvine::platform::gtk
