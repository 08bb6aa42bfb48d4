"""Start-up that cannot make the profile folder fails with 101 and says why."""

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


if __name__ == "__main__":
    unittest.main()
