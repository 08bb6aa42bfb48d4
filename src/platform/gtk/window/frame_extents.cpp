/*
 * Asks the window manager how wide its window borders are, without showing a window. A tiny
 * unmapped probe window is named in a request to the root window, and the answer is read from a
 * property the window manager sets on the probe. Where the display is not X11, the request is
 * unsupported, the connection fails or no valid answer comes in time, the result is a default
 * FrameExtents.
 */
#include "platform/gtk/window/frame_extents.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <poll.h>

#include <chrono>

namespace tesvine::platform::gtk {
namespace {

// A window manager that announced the request answers at once; this only guards against one
// that never does.
constexpr std::chrono::milliseconds kAnswerDeadline{1000};

bool readExtents(Display* x, Window window, Atom property, FrameExtents& out) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  int status = XGetWindowProperty(x, window, property, 0, 4, False, XA_CARDINAL, &type, &format,
                                  &count, &remaining, &data);
  // Anything but exactly four 32-bit cardinals counts as no answer, and out is left untouched.
  bool ok = status == Success && type == XA_CARDINAL && format == 32 && count == 4 && data;
  if (ok) {
    // Format-32 properties come back as longs, whatever the width of long.
    const auto* values = reinterpret_cast<const long*>(data);
    out = {static_cast<std::int32_t>(values[0]), static_cast<std::int32_t>(values[1]),
           static_cast<std::int32_t>(values[2]), static_cast<std::int32_t>(values[3])};
  }
  if (data) XFree(data);
  return ok;
}

// Discards each event it reads that is not the awaited one, so it must run on a connection nobody
// else reads from.
bool waitForProperty(Display* x, Window window, Atom property) {
  const auto deadline = std::chrono::steady_clock::now() + kAnswerDeadline;
  while (true) {
    // Xlib may already have queued events that poll cannot see on the socket, so the queue is
    // drained before each wait.
    while (XPending(x) > 0) {
      XEvent event;
      XNextEvent(x, &event);
      if (event.type == PropertyNotify && event.xproperty.window == window &&
          event.xproperty.atom == property) {
        return true;
      }
    }
    // Unrelated events do not extend the wait: one at 300 ms leaves about 700 ms for the next
    // poll.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd descriptor{ConnectionNumber(x), POLLIN, 0};
    if (poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) return false;
  }
}

}  // namespace

FrameExtents queryFrameExtents(GdkDisplay* display) {
  if (!display || !GDK_IS_X11_DISPLAY(display)) return {};
  GdkScreen* screen = gdk_display_get_default_screen(display);
  if (!gdk_x11_screen_supports_net_wm_hint(
          screen, gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS"))) {
    return {};
  }

  // A connection of its own keeps the event loop in waitForProperty from swallowing events meant
  // for GDK.
  Display* x = XOpenDisplay(DisplayString(gdk_x11_display_get_xdisplay(display)));
  if (!x) return {};
  Window root = DefaultRootWindow(x);
  Window probe = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
  // Selected before the request is sent, so the change cannot slip by unnoticed.
  XSelectInput(x, probe, PropertyChangeMask);
  Atom request = XInternAtom(x, "_NET_REQUEST_FRAME_EXTENTS", False);
  Atom extents = XInternAtom(x, "_NET_FRAME_EXTENTS", False);

  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = probe;
  message.xclient.message_type = request;
  message.xclient.format = 32;
  XSendEvent(x, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
  XFlush(x);

  FrameExtents result;
  // The first read catches an answer that is already there; one that lands just after it still
  // leaves its event in the queue for the wait.
  if (!readExtents(x, probe, extents, result) && waitForProperty(x, probe, extents)) {
    readExtents(x, probe, extents, result);
  }
  XDestroyWindow(x, probe);
  XCloseDisplay(x);
  return result;
}

}  // namespace tesvine::platform::gtk
