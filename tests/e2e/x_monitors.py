"""Declares where the monitor of an Xvfb display lies on its screen (a RandR 1.5 monitor),
and reads back what the X server then reports through Xinerama.

Through libXrandr, which the toolkit already needs, so no X utility beyond those the tests
install. Xvfb has one output, and the toolkit counts one monitor per output: a display whose
screen is larger than its one monitor is as far as Xvfb goes. (With +xinerama, Xvfb stacks
its screens at 0,0 and the toolkit, which reads RandR only, sees one.)
"""

import ctypes
import ctypes.util
import re

import harness
import x11_library


class _MonitorInfo(ctypes.Structure):
    _fields_ = [("name", ctypes.c_ulong), ("primary", ctypes.c_int),
                ("automatic", ctypes.c_int), ("noutput", ctypes.c_int),
                ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("mwidth", ctypes.c_int), ("mheight", ctypes.c_int),
                ("outputs", ctypes.POINTER(ctypes.c_ulong))]


class _ScreenResources(ctypes.Structure):
    _fields_ = [("timestamp", ctypes.c_ulong), ("configTimestamp", ctypes.c_ulong),
                ("ncrtc", ctypes.c_int), ("crtcs", ctypes.c_void_p),
                ("noutput", ctypes.c_int), ("outputs", ctypes.POINTER(ctypes.c_ulong)),
                ("nmode", ctypes.c_int), ("modes", ctypes.c_void_p)]


def _libraries():
    x11 = x11_library.x11()
    xrandr = ctypes.CDLL(ctypes.util.find_library("Xrandr"))
    xrandr.XRRQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                       ctypes.POINTER(ctypes.c_int)]
    xrandr.XRRGetScreenResources.restype = ctypes.POINTER(_ScreenResources)
    xrandr.XRRGetScreenResources.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xrandr.XRRFreeScreenResources.argtypes = [ctypes.POINTER(_ScreenResources)]
    xrandr.XRRSetMonitor.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                     ctypes.POINTER(_MonitorInfo)]
    return x11, xrandr


def declare(display, name, x, y, width, height):
    """Makes the display's one output a monitor of that name and place, smaller than the
    screen. The display must keep running without clients in between (Xvfb -noreset), or
    the server forgets it."""
    x11, xrandr = _libraries()
    connection = x11.XOpenDisplay(display.name.encode())
    if not connection:
        raise AssertionError(f"cannot open display {display.name}")
    try:
        major, minor = ctypes.c_int(), ctypes.c_int()
        if not xrandr.XRRQueryVersion(connection, ctypes.byref(major), ctypes.byref(minor)) or \
                (major.value, minor.value) < (1, 5):
            raise AssertionError("the X server has no RandR 1.5")
        root = x11.XDefaultRootWindow(connection)
        resources = xrandr.XRRGetScreenResources(connection, root)
        output = (ctypes.c_ulong * 1)(resources.contents.outputs[0])
        xrandr.XRRFreeScreenResources(resources)
        info = _MonitorInfo()
        info.name = x11.XInternAtom(connection, name.encode(), 0)
        info.primary = 1
        info.x, info.y, info.width, info.height = x, y, width, height
        # 96 dots per inch, so the toolkit sees no reason for another scale.
        info.mwidth, info.mheight = width * 254 // 960, height * 254 // 960
        info.noutput, info.outputs = 1, output
        xrandr.XRRSetMonitor(connection, root, ctypes.byref(info))
        x11.XSync(connection, 0)
    finally:
        x11.XCloseDisplay(connection)


def xinerama_heads(display):
    """(x, y, width, height) of each head the X server reports through Xinerama, in order."""
    out = harness.run(["xdpyinfo", "-ext", "XINERAMA"], display.env)
    return [(int(x), int(y), int(w), int(h))
            for w, h, x, y in re.findall(r"head #\d+: (\d+)x(\d+) @ (\d+),(\d+)", out)]
