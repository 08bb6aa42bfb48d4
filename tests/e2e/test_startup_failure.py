"""Start-up and run failures end the process with 101 and say why."""

import os
import tempfile
import unittest

import harness


class StartupFailureTest(harness.ShellTestCase):

    def test_a_profile_folder_that_cannot_be_created_ends_start_up_with_101(self):
        home = tempfile.mkdtemp(prefix="tesvine-e2e-")
        blocker = os.path.join(home, "not-a-folder")
        with open(blocker, "w") as f:
            f.write("a regular file where the data folder should be\n")
        shell = self.start_shell("blank", env={"XDG_DATA_HOME": blocker})
        self.assertEqual(shell.wait_exit(), 101)
        self.assertIn("Failed to setup app: ", shell.stderr)
        self.assertEqual(self.display.windows_of(shell.process.pid), [])
        self.assertEqual(self.server.reports("loaded"), [])
        os.unlink(blocker)
        os.rmdir(home)

    def test_no_display_is_a_run_failure_with_101(self):
        shell = self.start_shell("blank", env={"DISPLAY": ""})
        self.assertEqual(shell.wait_exit(), 101)
        self.assertEqual(
            shell.stderr.strip().splitlines()[-1],
            "error while running the application: cannot open a display: the shell needs a "
            "graphical session")
        self.assertEqual(self.server.reports("loaded"), [])


class DisplayLossTest(harness.ShellTestCase):
    """Has a display of its own: the test ends it."""

    def test_losing_the_display_ends_the_shell_with_101_and_says_so(self):
        shell = self.start_shell("blank")
        shell.wait_window(self.display)
        self.server.wait_report("loaded")
        self.display.kill_server()
        self.assertEqual(shell.wait_exit(), 101)
        self.assertIn(
            f'error while running the application: the connection to the X display '
            f'"{self.display.name}" was lost', shell.stderr)


if __name__ == "__main__":
    unittest.main()
