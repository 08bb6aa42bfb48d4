#include "platform/gtk/window/display_loss.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <unistd.h>

#include <cstdio>

namespace tesvine::platform::gtk {
namespace {

constexpr int kFailureExitCode = 101;

// Xlib ends the process itself if this returns, so it never does. Nothing here may touch
// the display or the toolkit again: the connection is gone, and another call would re-enter.
int onDisplayLost(Display* display) {
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  std::fprintf(stderr,
               "error while running the application: the connection to the X display \"%s\" "
               "was lost\n",
               name != nullptr ? name : "");
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(kFailureExitCode);
}

}  // namespace

void endProcessWhenTheDisplayIsLost() {
  GdkDisplay* display = gdk_display_get_default();
  if (display != nullptr && GDK_IS_X11_DISPLAY(display)) XSetIOErrorHandler(onDisplayLost);
}

}  // namespace tesvine::platform::gtk
