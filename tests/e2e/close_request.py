"""Close requests as the window manager makes them, without typing into the display."""

import ctypes

import x11_library


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


def ask_window_manager_to_close(display_name, window):
    """What the close button does: _NET_CLOSE_WINDOW to the window manager, which sends the
    window WM_DELETE_WINDOW. Unlike Alt+F4, nothing reaches the window as input."""
    x = x11_library.x11()
    connection = x.XOpenDisplay(display_name.encode())
    if not connection:
        raise AssertionError(f"cannot open display {display_name}")
    try:
        event = _Event()
        event.client.type = 33  # ClientMessage
        event.client.send_event = 1
        event.client.window = window
        event.client.message_type = x.XInternAtom(connection, b"_NET_CLOSE_WINDOW", 0)
        event.client.format = 32
        event.client.data[0] = 0  # time: now
        event.client.data[1] = 2  # source: a pager or task list, as the user's own action
        substructure = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
        x.XSendEvent(connection, x.XDefaultRootWindow(connection), 0, substructure,
                     ctypes.byref(event))
        x.XFlush(connection)
    finally:
        x.XCloseDisplay(connection)
