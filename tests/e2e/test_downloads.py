"""Downloads are visible and land in the user's download folder without replacing files."""

import os
import shutil
import tempfile
import unittest

import harness


class DownloadsTest(harness.ShellTestCase):

    def setUp(self):
        # The download folder as the user's XDG settings name it.
        self.home = tempfile.mkdtemp(prefix="tesvine-e2e-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.folder = os.path.join(self.home, "Fetched")
        os.makedirs(self.folder)
        os.makedirs(os.path.join(self.home, "config"))
        with open(os.path.join(self.home, "config", "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOWNLOAD_DIR="$HOME/Fetched"\n')

    def saved(self, name, content):
        path = os.path.join(self.folder, name)

        def done():
            try:
                with open(path) as f:
                    return f.read() == content
            except OSError:
                return False

        harness.wait_until(done, what=f"{name} to hold {content!r}")

    def click_band(self, window, index):
        x, y, _, _ = self.display.geometry(window)
        self.display.xdotool("mousemove", "--sync", x + 120, y + 50 + 100 * index, "click", 1)

    def test_attachments_links_and_unknown_types_are_saved_visibly_without_overwriting(self):
        with open(os.path.join(self.folder, "report.txt"), "w") as f:
            f.write("the user's own file\n")
        shell = self.start_shell("downloads", home=self.home)
        self.server.wait_report("loaded")
        main = shell.wait_window(self.display)

        self.click_band(main, 0)  # Content-Disposition: attachment
        self.saved("report (1).txt", "attached")
        with open(os.path.join(self.folder, "report.txt")) as f:
            self.assertEqual(f.read(), "the user's own file\n")

        # The user sees it: a "Downloads" window over the shell's window.
        downloads = harness.wait_until(
            lambda: [w for w in self.display.windows_of(shell.process.pid)
                     if '"Downloads"' in self.display.property(w, "WM_NAME")],
            what="the Downloads window")[0]
        self.assertIn(hex(main), self.display.property(downloads, "WM_TRANSIENT_FOR"))

        self.click_band(main, 1)  # <a download="notes.txt">
        self.saved("notes.txt", "named")

        self.click_band(main, 2)  # a type the engine cannot display
        self.saved("data.bin", "binary")
        self.click_band(main, 2)  # again: a second name, the first file kept
        self.saved("data (1).bin", "binary")

        self.assertEqual(sorted(os.listdir(self.folder)),
                         ["data (1).bin", "data.bin", "notes.txt", "report (1).txt", "report.txt"])
        # The page stayed where it was: none of these replaced the document.
        self.assertEqual(len(self.server.reports("loaded")), 1)


if __name__ == "__main__":
    unittest.main()
