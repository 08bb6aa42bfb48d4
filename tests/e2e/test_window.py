"""The main window as the window manager sees it: title, size, placement, limits, icon,
and closing it."""

import os
import unittest

import harness

SOURCE = os.environ.get("TESVINE_SOURCE_DIR", os.path.join(harness.HERE, "..", ".."))


def icon_entries(values):
    """Splits a _NET_WM_ICON value into {(width, height): [ARGB pixel, ...]}."""
    entries = {}
    i = 0
    while i + 2 <= len(values):
        width, height = values[i], values[i + 1]
        entries[(width, height)] = values[i + 2:i + 2 + width * height]
        i += 2 + width * height
    return entries


def argb_to_rgba(pixels):
    out = bytearray()
    for p in pixels:
        out += bytes(((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, (p >> 24) & 0xff))
    return bytes(out)


class MainWindowTest(harness.ShellTestCase):

    def open(self):
        shell = self.start_shell("blank")
        self.server.wait_report("loaded")
        return shell, shell.wait_window(self.display)

    def test_title_size_and_centred_placement_in_the_work_area(self):
        shell, window = self.open()
        self.assertEqual(self.display.xdotool("getwindowname", window).strip(), "Tesvine")
        x, y, width, height = self.display.geometry(window)
        self.assertEqual((width, height), (1280, 800))
        left, right, top, _ = harness.wait_until(
            lambda: self.display.cardinals(window, "_NET_FRAME_EXTENTS"),
            what="the window manager's frame extents")
        area_x, area_y, area_width, area_height = self.display.work_area()
        # The frame's top-left is centred with the frame's sides and top counted in.
        outer_x = area_x + (area_width - (1280 + left + right)) // 2
        outer_y = area_y + (area_height - (800 + top)) // 2
        self.assertEqual((x, y), (outer_x + left, outer_y + top))

    def test_the_window_cannot_be_made_smaller_than_its_minimum(self):
        shell, window = self.open()
        self.assertIn("minimum size: 900 by 600", self.display.property(window, "WM_NORMAL_HINTS"))
        self.display.xdotool("windowsize", window, 100, 100)
        size = harness.wait_until(
            lambda: (lambda g: g[2:] if g[2:] != (1280, 800) else None)(
                self.display.geometry(window)),
            what="the window to take a new size")
        self.assertEqual(size, (900, 600))

    def test_the_window_icon_is_the_default_icon(self):
        shell, window = self.open()
        values = harness.wait_until(
            lambda: self.display.cardinals(window, "_NET_WM_ICON"), what="_NET_WM_ICON")
        entries = icon_entries(values)
        self.assertIn((32, 32), entries)
        with open(os.path.join(SOURCE, "icons", "default-window-icon.rgba"), "rb") as f:
            expected = f.read()
        self.assertEqual(argb_to_rgba(entries[(32, 32)]), expected)

    def test_a_close_request_from_the_window_manager_ends_the_process_with_0(self):
        shell, window = self.open()
        # The window manager asks the window to close (WM_DELETE_WINDOW).
        self.display.request_close(window)
        self.assertEqual(shell.wait_exit(), 0)
        self.assertIn("exit 0", shell.lines)


if __name__ == "__main__":
    unittest.main()
