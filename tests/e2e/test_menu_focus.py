"""The web view keeps the keyboard focus while the page sets, replaces and adds to its menu
bar: keys typed right after each change all reach the page, the first one too."""

import json
import unittest

import harness


class MenuFocusTest(harness.ShellTestCase):

    def test_no_key_is_lost_when_the_menu_bar_comes_changes_or_grows(self):
        shell = self.start_shell("menu-focus")
        self.server.wait_report("loaded")
        window = shell.wait_window(self.display)
        self.display.xdotool("windowactivate", "--sync", window)
        rounds = [("a", "Tab", "b", "Tab", "c"), ("d", "Tab", "e"), ("f", "Tab", "g")]
        for index, keys in enumerate(rounds):
            # The page changed its bar (set, replaced, an item added) and nothing else since.
            self.assertEqual(self.server.wait_report("bar", index=index), str(index))
            self.display.xdotool("key", "--delay", "50", *keys)
            self.assertEqual(json.loads(self.server.wait_report("keys", index=index)), list(keys))
        self.assertEqual(self.server.reports("error"), [])


if __name__ == "__main__":
    unittest.main()
