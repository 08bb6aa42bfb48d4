"""The engine's processes killed under a running shell, as a crash or the kernel's
out-of-memory killer would: the page comes back without what the dead document held (its
close veto), a page that keeps dying gives the user a message with Reload and Close instead of
loading again, and a new network process serves the next load."""

import json
import os
import signal
import time

import engine_processes
import harness

STOPPED_LINE = "the page is not loaded again until the user asks"


class EngineFailuresTest(harness.ShellTestCase):

    def open(self, page):
        # The server is the class's: what earlier shells reported is not this one's.
        self.first_report = len(self.server.reports("crash:ready"))
        self.first_held = len(self.server.reports("crash:held"))
        shell = self.start_shell(page)
        window = shell.wait_window(self.display)
        return shell, window

    def keys(self, window, keys):
        self.display.xdotool("windowactivate", "--sync", window)
        self.display.xdotool("key", "--clearmodifiers", keys)

    def kill_all(self, shell, name):
        """SIGKILLs the shell's engine processes of that name; returns when they are gone."""
        killed = engine_processes.descendants_named(shell.process.pid, name)
        self.assertTrue(killed, f"the shell has no {name} process")
        for pid in killed:
            os.kill(pid, signal.SIGKILL)
        harness.wait_until(
            lambda: not set(killed) & set(engine_processes.descendants_named(
                shell.process.pid, name)), what=f"the killed {name} processes to go")
        return killed

    def kill_page(self, shell):
        return self.kill_all(shell, engine_processes.WEB_PROCESS)

    def ready(self, index):
        """The index-th load of the crash page, once it has called the host."""
        ready = json.loads(
            self.server.wait_report("crash:ready", index=self.first_report + index))
        self.assertNotIn("error", ready)
        self.assertEqual(ready["load"], index + 1)
        self.assertEqual(ready["echo"], index + 1)
        return ready

    def test_a_killed_page_comes_back_without_the_close_veto_it_held(self):
        shell, window = self.open("crash/hold")
        self.assertIsNotNone(self.ready(0)["listener"])
        # The first document holds the window open.
        self.display.request_close(window)
        self.assertEqual(self.server.wait_report("crash:held", index=self.first_held), "1")
        self.assertIsNone(shell.process.poll())

        killed = self.kill_page(shell)
        gone = time.monotonic()
        back = self.ready(1)
        elapsed = time.monotonic() - gone
        print(f"\nthe page was back {elapsed * 1000:.0f} ms after its web process was killed "
              f"(loaded, its start scripts run, the bridge answering)")
        self.assertLess(elapsed, 15, "the page should be back within a few seconds")
        self.assertIsNone(back["listener"])
        self.assertFalse(set(killed) & set(engine_processes.web_processes(shell.process.pid)))
        self.assertIn("the page's web process crashed; loading the page again", shell.stderr)

        # The dead document's veto went with it: the next close request ends the shell.
        self.display.request_close(window)
        self.assertEqual(shell.wait_exit(), 0)
        self.assertEqual(self.server.reports("crash:held")[self.first_held:], ["1"])

    def loads(self):
        return len(self.server.reports("crash:ready")) - self.first_report

    def wait_stopped(self, shell, times):
        """Waits for the shell to say, for the times-th time, that it stopped loading the
        page, and checks that nothing loaded it on its own."""
        harness.wait_until(lambda: shell.stderr.count(STOPPED_LINE) == times,
                           what="the shell to stop loading the page")
        loads = self.loads()
        time.sleep(1)
        self.assertEqual(self.loads(), loads, "the page was loaded again on its own")

    def test_the_third_end_within_a_minute_gives_a_message_with_reload_and_close(self):
        # Every load holds the window open, and the last one's hold goes with it too: the
        # message is left, with nothing of a page to ask about closing.
        for ending in ("Close on the message", "a close request"):
            with self.subTest(ending):
                shell, window = self.open("crash/hold-every")
                self.ready(0)
                for back in (1, 2):
                    self.kill_page(shell)
                    self.assertIsNotNone(self.ready(back)["listener"])
                self.kill_page(shell)
                self.wait_stopped(shell, 1)
                self.assertEqual(self.loads(), 3)
                if ending == "Close on the message":
                    # Reload brings the page back; the count is kept, so the next end within
                    # the minute gives the message at once.
                    self.keys(window, "alt+r")
                    self.assertIsNotNone(self.ready(3)["listener"])
                    self.kill_page(shell)
                    self.wait_stopped(shell, 2)
                    self.keys(window, "alt+c")
                else:
                    self.display.request_close(window)
                self.assertEqual(shell.wait_exit(), 0)
                self.assertEqual(self.server.reports("crash:held")[self.first_held:], [])

    def test_a_killed_network_process_serves_the_next_load_and_the_bridge_answers(self):
        shell, _ = self.open("crash/network")
        self.assertEqual(json.loads(self.server.wait_report("network:ready")), {"echo": "first"})
        pages = engine_processes.web_processes(shell.process.pid)
        self.kill_all(shell, engine_processes.NETWORK_PROCESS)
        # The page asks the server when to go on, again and again while the network process
        # is gone, and then loads the next page.
        self.server.put("network:go", "now")
        arrived = json.loads(self.server.wait_report("network:next"))
        self.assertEqual(arrived, {"url": self.server.url("crash/network/next.html"),
                                   "echo": "next"})
        self.assertTrue(engine_processes.descendants_named(
            shell.process.pid, engine_processes.NETWORK_PROCESS))
        # The page's own process lived on: the network process was the only one to go.
        self.assertTrue(set(pages) & set(engine_processes.web_processes(shell.process.pid)))
        self.assertNotIn("loading the page again", shell.stderr)


if __name__ == "__main__":
    import unittest
    unittest.main()
