"""The hosted page in the main web view: start scripts before the page's own, no new
windows."""

import json
import os
import shutil
import tempfile
import unittest

import harness


class PageTest(harness.ShellTestCase):

    def test_the_first_page_script_already_sees_the_bridge(self):
        self.start_shell("start-scripts")
        seen = json.loads(self.server.wait_report("first-script"))
        self.assertIs(seen["marker"], True)
        self.assertEqual(seen["bridge"], "object")
        self.assertEqual(seen["invoke"], "function")
        self.assertEqual(seen["metadata"], {"currentWindow": {"label": "main"},
                                            "currentWebview": {"label": "main"}})
        self.assertEqual(seen["ipc"], "function")

    def test_new_window_requests_open_nothing(self):
        shell = self.start_shell("new-window")
        loaded = json.loads(self.server.wait_report("loaded"))
        self.assertEqual(loaded["opened"], "null")  # window.open was refused
        window = shell.wait_window(self.display)
        x, y, width, height = self.display.geometry(window)
        self.display.xdotool("mousemove", "--sync", x + width // 2, y + height // 2,
                             "click", 1)
        page = self.server.wait_report("clicked")
        # The same document reports again after a pause long enough for a window to appear.
        self.assertEqual(self.server.wait_report("settled"), page)
        self.assertEqual(self.display.windows_of(shell.process.pid), [window])
        self.assertEqual(self.server.reports("other-loaded"), [])

    def test_cookies_and_storage_outlive_the_process_in_the_profile_folder(self):
        home = tempfile.mkdtemp(prefix="tesvine-e2e-")
        self.addCleanup(shutil.rmtree, home, True)
        for run, expected in enumerate([{"cookie": "", "storage": None},
                                        {"cookie": "kept=cookie", "storage": "storage"}]):
            shell = self.start_shell("persist", home=home)
            self.assertEqual(json.loads(self.server.wait_report("found", index=run)), expected)
            window = shell.wait_window(self.display)
            self.display.request_close(window)
            self.assertEqual(shell.wait_exit(), 0)
        profile = os.path.join(home, "data", "com.tesvine.app")
        self.assertTrue(os.path.isfile(os.path.join(profile, "cookies.sqlite")))


if __name__ == "__main__":
    unittest.main()
