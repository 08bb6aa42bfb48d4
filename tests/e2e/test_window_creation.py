"""Windows the page creates, through the grants the test shell adds: a second window with
its own web view and label, announced to the page, closed by the window manager while the
main window stays; a third made and destroyed by commands."""

import json
import unittest

import harness


class WindowCreationTest(harness.ShellTestCase):

    def test_created_windows_live_and_go_on_their_own(self):
        shell = self.start_shell("windows")
        second = json.loads(self.server.wait_report("second"))
        self.assertEqual(second["answer"], {"ok": True, "value": None})
        self.assertEqual(second["windows"], ["main", "second"])
        self.assertEqual(second["webviews"], [{"window_label": "main", "label": "main"},
                                              {"window_label": "second", "label": "second"}])
        self.assertEqual(second["title"], "Second window")
        self.assertEqual(second["size"], {"width": 500, "height": 400})
        self.assertEqual(second["taken"],
                         {"ok": False, "value": "a window with label `main` already exists"})
        self.assertEqual(second["created"], [["window-created", {"label": "second"}],
                                             ["webview-created", {"label": "second"}]])

        # The second window's own page, told its own label; the grants do not reach it.
        loaded = json.loads(self.server.wait_report("second:loaded"))
        self.assertEqual(loaded, {"label": "second", "title": {
            "ok": False, "value": "Command plugin:window|title not allowed by ACL"}})

        windows = harness.wait_until(
            lambda: (lambda w: w if len(w) == 2 else None)(self.display.windows_of(
                shell.process.pid)), what="the shell's two windows")
        names = {self.display.xdotool("getwindowname", w).strip(): w for w in windows}
        self.assertEqual(sorted(names), ["Second window", "Tesvine"])
        self.assertEqual(self.display.geometry(names["Second window"])[2:], (500, 400))

        # Closing the second window leaves the process and the main window running.
        self.display.request_close(names["Second window"])
        third = json.loads(self.server.wait_report("third"))
        self.assertEqual(third["third"], {"ok": True, "value": None})
        self.assertEqual(third["during"], ["main", "third"])
        self.assertEqual(third["destroyed"], {"ok": True, "value": None})
        self.assertEqual(third["after"], ["main"])
        self.assertEqual(third["created"][2:], [["window-created", {"label": "third"}],
                                                ["webview-created", {"label": "third"}]])
        harness.wait_until(lambda: self.display.windows_of(shell.process.pid) ==
                           [names["Tesvine"]], what="only the main window to remain")
        self.assertIsNone(shell.process.poll())

        self.display.request_close(names["Tesvine"])
        self.assertEqual(shell.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
