"""The development flavour's aids to the page's author: the page's console and uncaught errors
on the shell's stderr (and none of it from a shipped build), F5 and Ctrl+R reloading the page,
the inspector's keys, and a development server that comes up after the shell."""

import re
import socket
import time
import unittest

import harness

DEVELOPMENT = {"TESVINE_E2E_DEVELOPMENT": "1"}


def page_lines(stderr):
    return [line for line in stderr.splitlines() if line.startswith("[page] ")]


class PageConsoleTest(harness.ShellTestCase):

    def run_console_page(self, env):
        done = len(self.server.reports("done"))
        shell = self.start_shell("console", env=env)
        self.server.wait_report("done", index=done)
        # The page throws right after its report.
        if env:
            harness.wait_until(lambda: "thrown on purpose" in shell.stderr, 10,
                               "the uncaught error on stderr")
        else:
            time.sleep(2)
        shell.stop()
        return shell.stderr

    def test_console_lines_and_uncaught_errors_reach_stderr_bounded_and_escaped(self):
        stderr = self.run_console_page(DEVELOPMENT)
        lines = page_lines(stderr)
        script = self.server.url("console/console.js")
        expected = [
            f"[page] log: plain log line ({script}:3)",
            f"[page] warning: a warning ({script}:4)",
            # One line each: the line feed, the escape character and the direction override
            # come out written, never as themselves.
            f"[page] error: line one\\nline two \\x1B[31mred\\x1B[0m \\u{{202E}}evil ({script}:5)",
            f"[page] log: after the flood ({script}:11)",
            f"[page] uncaught error: Error: thrown on purpose ({script}:13)",
        ]
        for line in expected:
            self.assertIn(line, lines, stderr[-4000:])
        self.assertNotIn("\x1b", stderr)
        self.assertNotIn("\u202e", stderr)

        long_line = next(line for line in lines if line.startswith("[page] info: long:"))
        self.assertLess(len(long_line), 2600)
        self.assertIn("more bytes)", long_line)

        # A thousand lines at once: a hundred or so come through, the rest are counted.
        flood = [line for line in lines if line.startswith("[page] log: flood ")]
        self.assertGreaterEqual(len(flood), 50)
        self.assertLessEqual(len(flood), 2 * 100)
        left_out = [int(m) for m in re.findall(r"^\[page\] \((\d+) console lines left out",
                                               stderr, re.M)]
        self.assertEqual(sum(left_out) + len(flood), 1000, stderr[-4000:])

    def test_a_shipped_build_writes_nothing_of_the_page(self):
        stderr = self.run_console_page({})
        self.assertEqual(page_lines(stderr), [])
        for text in ("plain log line", "flood", "thrown on purpose"):
            self.assertNotIn(text, stderr)


class DevelopmentKeysTest(harness.ShellTestCase):

    def start_and_wait(self, env):
        """A shell on the reload page, once that has loaded; and its window."""
        loaded = len(self.server.reports("loaded"))
        shell = self.start_shell("reload", env=env)
        self.server.wait_report("loaded", index=loaded)
        return shell, shell.wait_window(self.display)

    def letters_typed(self, window):
        index = len(self.server.reports("letters"))
        x, y, width, height = self.display.geometry(window)
        self.display.xdotool("mousemove", "--sync", x + width // 2 + index, y + height // 2,
                             "click", "1")
        return self.server.wait_report("letters", index=index)

    def test_f5_and_ctrl_r_load_the_page_again(self):
        shell, window = self.start_and_wait(DEVELOPMENT)
        first = len(self.server.reports("loaded")) - 1
        self.display.xdotool("key", "F5")
        self.server.wait_report("loaded", index=first + 1)
        self.display.xdotool("key", "ctrl+r")
        self.server.wait_report("loaded", index=first + 2)
        documents = self.server.reports("loaded")[first:]
        self.assertEqual(len(set(documents)), 3, "each load is a new document")
        # Other keys still reach the page.
        self.display.xdotool("key", "a")
        self.assertEqual(self.letters_typed(window), "a")

    def test_a_shipped_build_leaves_f5_and_ctrl_r_to_the_page(self):
        shell, window = self.start_and_wait({})
        loaded = len(self.server.reports("loaded"))
        self.display.xdotool("key", "F5", "ctrl+r", "b")
        self.assertEqual(self.letters_typed(window), "b")
        time.sleep(1)
        self.assertEqual(len(self.server.reports("loaded")), loaded)

    def test_ctrl_shift_i_opens_the_inspector(self):
        shell, window = self.start_and_wait(DEVELOPMENT)
        resized = len(self.server.reports("resized"))
        self.display.xdotool("key", "ctrl+shift+i")
        # The inspector comes docked into the shell's window, which leaves the page less
        # room, or in a window of its own.
        harness.wait_until(
            lambda: len(self.display.windows_of(shell.process.pid)) > 1 or
            len(self.server.reports("resized")) > resized, 30, "the inspector")


class DevServerComesUpLaterTest(harness.ShellTestCase):

    def test_a_shell_started_before_its_server_loads_the_page_when_it_comes_up(self):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        shell = self.start_shell_at(f"http://127.0.0.1:{port}/reload/")
        harness.wait_until(lambda: "refuses connections" in shell.stderr, 30,
                           "the shell saying the server refuses connections")
        # A few refusals in, the server comes up on that port.
        time.sleep(2.5)
        late = harness.PageServer(port=port)
        self.addCleanup(late.stop)
        late.wait_report("loaded", timeout=30)
        harness.wait_until(lambda: "answers; the page is loaded" in shell.stderr, 10,
                           "the shell saying the server answers")
        self.assertEqual(shell.stderr.count("refuses connections"), 1, shell.stderr)

    def start_shell_at(self, base_url):
        shell = harness.Shell(self.display, base_url, env=DEVELOPMENT)
        self.addCleanup(self._finish_shell, shell)
        return shell


if __name__ == "__main__":
    unittest.main()
