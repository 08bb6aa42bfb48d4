"""The page cannot be zoomed by keys or the wheel, and the developer tools cannot be opened."""

import json
import unittest

import harness


class EngineKeysTest(harness.ShellTestCase):

    def test_zoom_keys_wheel_and_inspector_keys_do_nothing(self):
        shell = self.start_shell("keys")
        self.server.wait_report("loaded")
        window = shell.wait_window(self.display)
        x, y, width, height = self.display.geometry(window)
        centre = (x + width // 2, y + height // 2)

        def click_and_read(index):
            # A new point each time: a synced move to where the pointer already is never ends.
            self.display.xdotool("mousemove", "--sync", centre[0] + 5 * index, centre[1], "click",
                                 1)
            return json.loads(self.server.wait_report("state", index=index))

        before = click_and_read(0)

        for key in ("ctrl+plus", "ctrl+equal", "ctrl+shift+plus", "ctrl+minus", "ctrl+underscore",
                    "ctrl+0", "ctrl+KP_Add", "ctrl+KP_Subtract", "ctrl+KP_0"):
            self.display.xdotool("key", key)
        self.display.xdotool("keydown", "ctrl", "click", "4", "click", "4", "click", "5",
                             "click", "4", "keyup", "ctrl")
        self.display.xdotool("key", "a")
        after_zoom = click_and_read(1)
        self.assertEqual(after_zoom["letters"], "a", "the keys did not reach the page at all")
        self.assertEqual(
            {k: after_zoom[k] for k in ("width", "height", "ratio")},
            {k: before[k] for k in ("width", "height", "ratio")})

        for key in ("F12", "ctrl+shift+i", "ctrl+shift+c", "ctrl+shift+j"):
            self.display.xdotool("key", key)
        self.display.xdotool("key", "b")
        after_inspector = click_and_read(2)
        self.assertEqual(after_inspector["letters"], "b")
        # No inspector window, and none docked into the window (it would narrow the view).
        self.assertEqual(self.display.windows_of(shell.process.pid), [window])
        self.assertEqual(
            {k: after_inspector[k] for k in ("width", "height", "ratio")},
            {k: before[k] for k in ("width", "height", "ratio")})


if __name__ == "__main__":
    unittest.main()
