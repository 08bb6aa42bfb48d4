"""The window group's screens checked against what the X server reports through Xinerama,
on a display whose monitor covers only part of its screen."""

import json

import harness
import x_monitors


def rectangle(monitor):
    return (monitor["position"]["x"], monitor["position"]["y"],
            monitor["size"]["width"], monitor["size"]["height"])


class OffsetMonitorTest(harness.ShellTestCase):
    screen = "2624x1200x24"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            x_monitors.declare(cls.display, "OFFSET", 200, 100, 1600, 1000)
        except Exception:
            cls.tearDownClass()
            raise

    def test_the_monitors_are_those_the_x_server_reports(self):
        heads = x_monitors.xinerama_heads(self.display)
        self.assertEqual(heads, [(200, 100, 1600, 1000)], "the X server should report the monitor")
        self.start_shell("monitors")
        seen = json.loads(self.server.wait_report("monitors"))
        self.assertNotIn("error", seen)
        monitors = seen["monitors"]
        self.assertEqual([rectangle(m) for m in monitors], heads)
        for monitor in monitors:
            self.assertEqual(list(monitor), ["name", "size", "position", "workArea", "scaleFactor"])
            self.assertEqual(monitor["name"], "screen")  # Xvfb's output
            self.assertEqual(monitor["scaleFactor"], 1)
            # The work area lies within its monitor.
            work = monitor["workArea"]
            wx, wy = work["position"]["x"], work["position"]["y"]
            ww, wh = work["size"]["width"], work["size"]["height"]
            x, y, width, height = rectangle(monitor)
            self.assertTrue(x <= wx and y <= wy and wx + ww <= x + width and wy + wh <= y + height,
                            monitor)
        self.assertEqual([rectangle(m) for m in seen["atCentres"]], heads)
        # On the screen, but on no monitor.
        self.assertIsNone(seen["offMonitor"])
        self.assertEqual(rectangle(seen["primary"]), heads[0])
        self.assertEqual(rectangle(seen["current"]), heads[0])


if __name__ == "__main__":
    import unittest
    unittest.main()
