"""Downloads are visible and land in the user's download folder without replacing files."""

import os
import shutil
import tempfile
import time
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

    def open_downloads_page(self):
        # One page server serves the whole class: wait for this test's own page.
        loads = len(self.server.reports("loaded"))
        shell = self.start_shell("downloads", home=self.home)
        self.server.wait_report("loaded", index=loads)
        return shell, shell.wait_window(self.display)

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

    def downloads_window(self, shell):
        return harness.wait_until(
            lambda: [w for w in self.display.windows_of(shell.process.pid)
                     if '"Downloads"' in self.display.property(w, "WM_NAME")],
            what="the Downloads window")[0]

    def test_long_name_is_cut_for_the_engine_and_the_window_stays_on_the_screen(self):
        shell, main = self.open_downloads_page()
        self.click_band(main, 3)  # a 250-byte name of wide letters
        self.saved("W" * 240 + ".txt", "long")
        downloads = self.downloads_window(shell)
        # Once saved, the row says where, with the whole path: still no wider than the screen.
        time.sleep(1.0)
        _, _, screen_width, _ = self.display.work_area()
        x, _, width, _ = self.display.geometry(downloads)
        self.assertLessEqual(width, screen_width)
        self.assertGreaterEqual(x, 0)
        self.assertLessEqual(x + width, screen_width)
        self.assertEqual(os.listdir(self.folder), ["W" * 240 + ".txt"])

    def install_opener(self):
        """Makes a program of the test the desktop's default for text and shell scripts; it
        only writes down which file it was asked to open."""
        opened = os.path.join(self.home, "opened")
        opener = os.path.join(self.home, "opener")
        with open(opener, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\n')
        os.chmod(opener, 0o755)
        applications = os.path.join(self.home, "data", "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "tesvine-test-opener.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Test opener\n"
                    f"Exec={opener} %f\nMimeType=text/plain;application/x-shellscript;\n")
        with open(os.path.join(self.home, "config", "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ntext/plain=tesvine-test-opener.desktop\n"
                    "application/x-shellscript=tesvine-test-opener.desktop\n")
        return opened

    def opened_files(self, opened):
        try:
            with open(opened) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def question_windows(self, shell):
        return [w for w in self.display.windows_of(shell.process.pid)
                if "run-me.sh" in self.display.property(w, "_NET_WM_NAME")]

    def press_in(self, window, *keys):
        self.display.xdotool("windowactivate", "--sync", window)
        self.display.xdotool("key", "--clearmodifiers", *keys)

    def test_open_hands_a_text_to_the_desktop_at_once(self):
        opened = self.install_opener()
        shell, main = self.open_downloads_page()
        self.click_band(main, 1)
        self.saved("notes.txt", "named")
        downloads = self.downloads_window(shell)
        self.press_in(downloads, "alt+o")
        harness.wait_until(lambda: self.opened_files(opened), what="the desktop to open it")
        self.assertEqual(self.opened_files(opened), [os.path.join(self.folder, "notes.txt")])

    def test_open_asks_first_naming_a_file_the_desktop_would_run(self):
        opened = self.install_opener()
        shell, main = self.open_downloads_page()
        self.click_band(main, 4)
        script = os.path.join(self.folder, "run-me.sh")
        self.saved("run-me.sh", "#!/bin/sh\ntouch ran\n")
        downloads = self.downloads_window(shell)

        # "Open" asks, naming the file; Escape keeps it closed.
        self.press_in(downloads, "alt+o")
        question = harness.wait_until(lambda: self.question_windows(shell),
                                      what="the question naming run-me.sh")[0]
        self.press_in(question, "Escape")
        harness.wait_until(lambda: not self.question_windows(shell), what="the question to go")
        time.sleep(1.0)
        self.assertEqual(self.opened_files(opened), [])

        # Asked again and answered "Open anyway", the desktop gets it.
        self.press_in(downloads, "alt+o")
        question = harness.wait_until(lambda: self.question_windows(shell),
                                      what="the question again")[0]
        self.press_in(question, "alt+o")
        harness.wait_until(lambda: self.opened_files(opened), what="the desktop to open it")
        self.assertEqual(self.opened_files(opened), [script])
        self.assertFalse(os.path.exists(os.path.join(self.folder, "ran")))
        self.assertFalse(os.path.exists(os.path.join(self.home, "ran")))


if __name__ == "__main__":
    unittest.main()
