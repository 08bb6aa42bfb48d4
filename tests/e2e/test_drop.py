"""Files dropped on the window reach the host with their paths; the page sees no drop."""

import json
import os
import subprocess
import tempfile
import unittest

import harness


class FileDropTest(harness.ShellTestCase):

    def start_drag_source(self, *paths):
        executable = os.environ.get("TESVINE_E2E_DRAG_SOURCE")
        if not executable:
            raise unittest.SkipTest("TESVINE_E2E_DRAG_SOURCE is not set")
        source = subprocess.Popen([executable, *paths], env=self.display.env,
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (source.kill(), source.wait(), source.stdout.close()))
        self.assertEqual(source.stdout.readline().strip(), "ready")
        window = harness.wait_until(lambda: self.display.windows_of(source.pid),
                                    what="the drag source's window")[0]
        # Into the top-left corner, clear of the centred shell window.
        self.display.xdotool("windowmove", "--sync", window, 0, 0)
        return source, window

    def test_a_dropped_file_reaches_the_host_and_not_the_page(self):
        folder = tempfile.mkdtemp(prefix="tesvine-drop-")
        self.addCleanup(lambda: __import__("shutil").rmtree(folder, ignore_errors=True))
        dropped = os.path.join(folder, "a file with spaces.txt")
        with open(dropped, "w") as f:
            f.write("dropped\n")

        shell = self.start_shell("drop")
        self.server.wait_report("loaded")
        target = shell.wait_window(self.display)
        source, source_window = self.start_drag_source(dropped)

        sx, sy, sw, sh = self.display.geometry(source_window)
        tx, ty, tw, th = self.display.geometry(target)
        self.assertFalse(sx + sw > tx and sy + sh > ty and tx + tw > sx and ty + th > sy,
                         "the drag source must not cover the shell's window")
        drop_x, drop_y = tx + tw // 2, ty + th // 2
        # Press, pass the drag threshold, travel in steps so every side sees motion, release.
        self.display.xdotool("mousemove", "--sync", sx + sw // 2, sy + sh // 2, "mousedown", 1)
        for step in range(1, 11):
            self.display.xdotool("mousemove", "--sync",
                                 sx + sw // 2 + (drop_x - sx - sw // 2) * step // 10,
                                 sy + sh // 2 + (drop_y - sy - sh // 2) * step // 10)
        self.display.xdotool("mousemove", "--sync", drop_x + 1, drop_y + 1)
        # The drop happens where the target last heard of the pointer: release only once
        # the host has seen it at the final point.
        client_x, client_y = drop_x + 1 - tx, drop_y + 1 - ty
        shell.wait_line(f"drag over main {client_x} {client_y} ")
        self.display.xdotool("mouseup", 1)

        enter = shell.wait_line("drag enter ")
        drop = shell.wait_line("drag drop ")
        self.assertEqual(json.loads(enter.split(" ", 5)[5]), [dropped])
        kind, webview, x, y, paths = drop.split(" ", 5)[1:]
        self.assertEqual(webview, "main")
        self.assertEqual(json.loads(paths), [dropped])
        # Client coordinates of the release point.
        self.assertEqual((float(x), float(y)), (client_x, client_y))
        self.assertEqual(source.stdout.readline().strip(), "drag-ended accepted")
        self.assertFalse([l for l in shell.lines if l.startswith("drag leave ")])

        # The page hears the drag as the host's events, with the full path.
        self.assertEqual(json.loads(self.server.wait_report("drag-enter"))["paths"], [dropped])
        self.assertEqual(json.loads(self.server.wait_report("drag-drop")),
                         {"paths": [dropped], "position": {"x": client_x, "y": client_y}})

        # A click after the drop: by the time the page handles it, any drop event it was
        # going to get has been dispatched.
        self.display.xdotool("mousemove", "--sync", drop_x, drop_y, "click", 1)
        self.assertEqual(json.loads(self.server.wait_report("seen")), [])


if __name__ == "__main__":
    unittest.main()
