"""Events in the real window: window happenings reaching page listeners, close requests
held and released by the page, and the drag region's double click."""

import json
import unittest

import harness


class EventsTest(harness.ShellTestCase):

    def open(self, page):
        shell = self.start_shell(f"events/{page}")
        ready = self.server.wait_report(f"{page}:ready")
        return shell, shell.wait_window(self.display), ready

    def maximized(self, window):
        return "_NET_WM_STATE_MAXIMIZED_VERT" in self.display.property(window, "_NET_WM_STATE")

    def test_a_resize_reaches_window_listeners_and_not_label_wide_ones(self):
        shell, window, _ = self.open("resize")
        self.display.xdotool("windowsize", "--sync", window, 1000, 700)
        seen = json.loads(self.server.wait_report("resize:resize"))
        # The window manager may pass through other sizes first; the last is the asked one.
        harness.wait_until(
            lambda: json.loads(self.server.reports("resize:resize")[-1])["payload"] ==
            {"width": 1000, "height": 700}, what="the resize to 1000 x 700")
        self.assertEqual(seen["labelWide"], 0)
        self.assertTrue(all(json.loads(r)["labelWide"] == 0 for r in self.server.reports("resize:resize")))

    def test_a_window_listener_holds_the_window_until_it_unlistens(self):
        shell, window, _ = self.open("hold")
        self.display.request_close(window)
        self.assertEqual(self.server.wait_report("hold:close-requested"), "null")
        self.server.wait_report("hold:released")
        self.assertIsNone(shell.process.poll())
        self.assertTrue(self.display.windows_of(shell.process.pid))
        self.display.request_close(window)
        self.assertEqual(shell.wait_exit(), 0)

    def test_an_any_listener_does_not_hold_the_window(self):
        shell, window, _ = self.open("any")
        self.display.request_close(window)
        self.assertEqual(shell.wait_exit(), 0)

    def test_a_reload_forgets_the_listener_that_held_the_window(self):
        shell, window, ready = self.open("reload")
        self.assertEqual(ready, "reloaded")
        self.display.request_close(window)
        self.assertEqual(shell.wait_exit(), 0)
        self.assertEqual(self.server.reports("reload:held"), [])

    def test_a_double_click_on_a_drag_region_maximizes_and_restores(self):
        shell, window, _ = self.open("drag-region")
        x, y, width, height = self.display.geometry(window)
        self.assertFalse(self.maximized(window))
        self.display.xdotool("mousemove", "--sync", x + width // 2, y + height // 2,
                             "click", "--repeat", 2, "--delay", 80, 1)
        harness.wait_until(lambda: self.maximized(window), what="the window to maximize")
        x, y, width, height = self.display.geometry(window)
        self.display.xdotool("mousemove", "--sync", x + width // 2, y + height // 2,
                             "click", "--repeat", 2, "--delay", 80, 1)
        harness.wait_until(lambda: not self.maximized(window), what="the window to restore")


if __name__ == "__main__":
    unittest.main()
