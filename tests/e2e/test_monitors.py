"""available_monitors on a display of two screens joined by Xinerama."""

import json
import re

import harness


class TwoScreensTest(harness.ShellTestCase):
    more_screens = ("1024x768x24",)

    def heads(self):
        """(x, y, width, height) of each Xinerama head, as the X server lists them."""
        out = harness.run(["xdpyinfo", "-ext", "XINERAMA"], self.display.env)
        return [(int(x), int(y), int(w), int(h))
                for w, h, x, y in re.findall(r"head #\d+: (\d+)x(\d+) @ (\d+),(\d+)", out)]

    def test_available_monitors_match_the_x_server(self):
        shell = self.start_shell("events/monitors")
        monitors = json.loads(self.server.wait_report("ready"))
        heads = self.heads()
        self.assertEqual(len(heads), 2)
        self.assertEqual(
            [(m["position"]["x"], m["position"]["y"], m["size"]["width"], m["size"]["height"])
             for m in monitors], heads)
        for monitor in monitors:
            self.assertEqual(list(monitor), ["name", "size", "position", "workArea", "scaleFactor"])
            self.assertEqual(monitor["scaleFactor"], 1)
