"""A page that stops running while it holds the close veto: the user's close request brings
the desktop's "not responding" question, whose Wait keeps the window and whose Close ends it.
A page that holds the veto and keeps running is not asked about."""

import time
import unittest

import engine_processes
import harness
from close_request import ask_window_manager_to_close

QUESTION = "Tesvine is not responding"
# The engine reports a web process that leaves input unanswered after about 3 s; far more is
# allowed here, for a loaded machine.
DIALOG_BOUND = 30.0


class HungPageTest(harness.ShellTestCase):

    def open(self, page):
        shell = self.start_shell(f"hang/{page}")
        self.server.wait_report(f"{page}:ready")
        return shell, shell.wait_window(self.display)

    def request_close_with_keyboard(self, window):
        self.display.xdotool("windowactivate", "--sync", window)
        self.display.xdotool("key", "--clearmodifiers", "alt+F4")

    def dialogs(self, shell):
        found = harness.run(["xdotool", "search", "--onlyvisible", "--name", f"^{QUESTION}$"],
                            self.display.env, check=False)
        ours = set(self.display.windows_of(shell.process.pid))
        return [int(w) for w in found.split() if int(w) in ours]

    def wait_dialog(self, shell, what):
        started = time.monotonic()
        dialog = harness.wait_until(lambda: self.dialogs(shell), DIALOG_BOUND, what)[0]
        elapsed = time.monotonic() - started
        print(f"\n{what}: {elapsed:.2f} s from the close request", flush=True)
        return dialog

    def answer(self, dialog, keys):
        self.display.xdotool("windowactivate", "--sync", dialog)
        self.display.xdotool("key", "--clearmodifiers", keys)

    def test_a_hung_page_holding_the_veto_can_be_waited_for_and_then_closed(self):
        shell, window = self.open("loop")
        # The engine must see the hang through its sandbox too, where the machine has one.
        web = engine_processes.web_processes(shell.process.pid)
        self.assertTrue(web, "the shell has no web process")
        sandboxed = all("bwrap" in between for between in web.values())
        if not engine_processes.sandbox_unavailable():
            self.assertTrue(sandboxed, web)
        print(f"\nthe looping page's web process is {'' if sandboxed else 'not '}sandboxed",
              flush=True)

        # As the close button asks: the page gets no input that would have the engine check it.
        ask_window_manager_to_close(self.display.name, window)
        dialog = self.wait_dialog(shell, "the question after the first close request")
        self.assertIn(window, self.display.windows_of(shell.process.pid))
        transient = self.display.property(dialog, "WM_TRANSIENT_FOR")
        self.assertIn(hex(window), transient)

        self.answer(dialog, "alt+w")
        harness.wait_until(lambda: not self.dialogs(shell), what="the question to go")
        time.sleep(1)  # Wait must not close: give a wrong close the time to show
        self.assertIsNone(shell.process.poll())
        self.assertIn(window, self.display.windows_of(shell.process.pid))

        self.request_close_with_keyboard(window)
        dialog = self.wait_dialog(shell, "the question after the second close request")
        self.answer(dialog, "alt+c")
        self.assertEqual(shell.wait_exit(), 0)
        # The page never got to run its listener.
        self.assertEqual(self.server.reports("loop:close-requested"), [])

    def test_a_running_page_holding_the_veto_is_not_asked_about(self):
        shell, window = self.open("held")
        ask_window_manager_to_close(self.display.name, window)
        self.assertEqual(self.server.wait_report("held:close-requested"), "ran")
        # Past the engine's own check of about 3 s after the close request.
        time.sleep(8)
        self.assertEqual(self.dialogs(shell), [])
        # What had the engine check the page never reached it as an event.
        self.assertEqual(self.server.reports("held:wheel"), [])
        self.assertIsNone(shell.process.poll())
        self.assertIn(window, self.display.windows_of(shell.process.pid))


if __name__ == "__main__":
    unittest.main()
