"""Files dropped on the window reach the host with their paths; the page sees no drop. A
link dragged in from another window is the page's: the host reports nothing."""

import json
import os
import queue
import subprocess
import tempfile
import threading
import unittest

import harness


class DragSource:
    """The drag source program, its stdout read line by line so a test can wait for a line
    with a deadline instead of blocking on it."""

    def __init__(self, display, *arguments):
        executable = os.environ.get("TESVINE_E2E_DRAG_SOURCE")
        if not executable:
            raise unittest.SkipTest("TESVINE_E2E_DRAG_SOURCE is not set")
        self.process = subprocess.Popen([executable, *arguments], env=display.env,
                                        stdout=subprocess.PIPE, text=True)
        self._lines = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.process.stdout:
            self._lines.put(line.strip())

    def next_line(self, timeout=harness.DEFAULT_TIMEOUT):
        try:
            return self._lines.get(timeout=timeout)
        except queue.Empty:
            raise harness.Timeout(f"the drag source said nothing within {timeout:.0f} s")

    def stop(self):
        self.process.kill()
        self.process.wait()
        self._reader.join(5)
        self.process.stdout.close()


class DragTestCase(harness.ShellTestCase):
    """Reports accumulate per class (one page server each): one test per class."""

    def start_drag_source(self, *arguments):
        source = DragSource(self.display, *arguments)
        self.addCleanup(source.stop)
        self.assertEqual(source.next_line(), "ready")
        window = harness.wait_until(lambda: self.display.windows_of(source.process.pid),
                                    what="the drag source's window")[0]
        # Into the top-left corner, clear of the centred shell window.
        self.display.xdotool("windowmove", "--sync", window, 0, 0)
        return source, window

    def press_and_travel(self, source_window, target, drop_x, drop_y):
        """Presses on the source, passes the drag threshold and travels to the drop point in
        steps, so every side sees motion."""
        sx, sy, sw, sh = self.display.geometry(source_window)
        tx, ty, tw, th = self.display.geometry(target)
        self.assertFalse(sx + sw > tx and sy + sh > ty and tx + tw > sx and ty + th > sy,
                         "the drag source must not cover the shell's window")
        self.display.xdotool("mousemove", "--sync", sx + sw // 2, sy + sh // 2, "mousedown", 1)
        for step in range(1, 11):
            self.display.xdotool("mousemove", "--sync",
                                 sx + sw // 2 + (drop_x - sx - sw // 2) * step // 10,
                                 sy + sh // 2 + (drop_y - sy - sh // 2) * step // 10)

    def settle(self, target, x, y, heard):
        """Moves the pointer to (x, y) on the screen and waits until the target has heard of
        the point it went to last; returns that point in the target's client coordinates.
        heard() gives the client points the target has heard of so far.

        A drop lands where the target last heard of the pointer, so the release must wait
        for that. Under load the window system merges motions, and the first one a target
        hears may be spent on reading the drag's data: while the target hears of no new
        point, the pointer moves on by a pixel. Every point is a new one, and a target hears
        of points in the order the pointer reached them, so once it has heard of the newest
        point no other can follow."""
        tx, ty = self.display.geometry(target)[:2]
        pointer = [x, y]
        known = [0]
        self.display.xdotool("mousemove", "--sync", x, y)

        def arrived():
            points = heard()
            newest = (pointer[0] - tx, pointer[1] - ty)
            if newest in points:
                return newest
            if len(points) == known[0]:
                pointer[0] += 1
                self.display.xdotool("mousemove", "--sync", *pointer)
            known[0] = len(points)
            return None

        return harness.wait_until(arrived, what=f"the target to hear of the pointer near {x}, {y}",
                                  interval=0.2)


class FileDropTest(DragTestCase):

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

        tx, ty, tw, th = self.display.geometry(target)
        drop_x, drop_y = tx + tw // 2, ty + th // 2
        self.press_and_travel(source_window, target, drop_x, drop_y)
        client_x, client_y = self.settle(target, drop_x + 1, drop_y + 1, lambda: {
            tuple(int(float(v)) for v in l.split(" ", 5)[3:5])
            for l in list(shell.lines) if l.startswith("drag over main ")})
        self.display.xdotool("mouseup", 1)

        enter = shell.wait_line("drag enter ")
        drop = shell.wait_line("drag drop ")
        self.assertEqual(json.loads(enter.split(" ", 5)[5]), [dropped])
        kind, webview, x, y, paths = drop.split(" ", 5)[1:]
        self.assertEqual(webview, "main")
        self.assertEqual(json.loads(paths), [dropped])
        # Client coordinates of the release point.
        self.assertEqual((float(x), float(y)), (client_x, client_y))
        self.assertEqual(source.next_line(), "drag-ended accepted")
        self.assertFalse([l for l in shell.lines if l.startswith("drag leave ")])

        # The page hears the drag as the host's events, with the full path.
        self.assertEqual(json.loads(self.server.wait_report("drag-enter"))["paths"], [dropped])
        self.assertEqual(json.loads(self.server.wait_report("drag-drop")),
                         {"paths": [dropped], "position": {"x": client_x, "y": client_y}})

        # A click after the drop: by the time the page handles it, any drop event it was
        # going to get has been dispatched.
        self.display.xdotool("mousemove", "--sync", drop_x, drop_y, "click", 1)
        self.assertEqual(json.loads(self.server.wait_report("seen")), [])


class LinkDragTest(DragTestCase):

    def test_a_link_dragged_from_another_window_reaches_the_page_and_not_the_host(self):
        link = "https://example.com/some/page?q=1"
        shell = self.start_shell("drop")
        self.server.wait_report("loaded")
        target = shell.wait_window(self.display)
        source, source_window = self.start_drag_source("--link=" + link)

        tx, ty, tw, th = self.display.geometry(target)
        drop_x, drop_y = tx + tw // 2, ty + th // 2
        self.press_and_travel(source_window, target, drop_x, drop_y)
        # Released once the page has seen the pointer where it went last.
        self.settle(target, drop_x + 1, drop_y + 1, lambda: {
            (p["x"], p["y"]) for p in map(json.loads, self.server.reports("dragover"))})
        self.display.xdotool("mouseup", 1)
        self.assertEqual(source.next_line(), "drag-ended accepted")

        self.display.xdotool("mousemove", "--sync", drop_x, drop_y, "click", 1)
        seen = json.loads(self.server.wait_report("seen"))
        self.assertEqual([e["type"] for e in seen][:1], ["dragenter"])
        # A text/uri-list ends its lines with CR LF.
        self.assertEqual(seen[-1], {"type": "drop", "files": 0, "link": link + "\r\n"})
        # Not one drag event for the host: the drag carries no files.
        self.assertEqual([l for l in shell.lines if l.startswith("drag ")], [])


if __name__ == "__main__":
    unittest.main()
