"""Calls and events belong to the document that made them, while the web view changes
documents: a page of another origin that sends the top frame towards the application's own
origin acts for nobody but itself, and what the application's page had on its way when it
left reaches no page of another origin."""

import json
import time
import unittest

import harness


class ChangingDocumentsTest(harness.ShellTestCase):

    def notes(self, shell):
        return [line for line in shell.lines if line.startswith("note ")]

    def assert_refused_every_call(self, tally):
        refusals = {f"Command {key} not allowed by ACL" for key in (
            "plugin:path|resolve_directory", "plugin:test|note", "plugin:event|listen")}
        refusals.add("the calling document is no longer shown")
        self.assertEqual(tally["answered"], [])
        self.assertLessEqual(set(tally["failures"]), refusals)
        # The page went on calling through the whole of the navigation.
        self.assertGreater(tally["sent"], 300)

    def test_a_page_that_redirects_the_top_frame_to_the_application_gets_no_rights(self):
        shell = self.start_shell("documents/redirect")
        window = shell.wait_window(self.display)
        tally = json.loads(self.server.wait_report("attack-redirect", timeout=60))
        self.assert_refused_every_call(tally)
        self.assertEqual(self.notes(shell), [])
        # After stopping the navigation it still holds no close veto of the application's.
        self.display.request_close(window)
        self.assertEqual(shell.wait_exit(timeout=10), 0)
        self.assertEqual(self.server.reports("page-error"), [])

    def test_a_page_that_sends_the_top_frame_to_a_failing_load_gets_no_rights(self):
        shell = self.start_shell("documents/fail")
        window = shell.wait_window(self.display)
        self.server.wait_report("progress-fail", timeout=60)
        # The error page replaces the calling page within a few seconds of the failure.
        time.sleep(6)
        progress = [json.loads(seen) for seen in self.server.reports("progress-fail")]
        for tally in progress:
            self.assertEqual(tally["answered"], [])
        self.assert_refused_every_call(max(progress, key=lambda tally: tally["sent"]))
        self.assertEqual(self.notes(shell), [])
        self.display.request_close(window)
        self.assertEqual(shell.wait_exit(timeout=10), 0)
        self.assertEqual(self.server.reports("page-error"), [])

    def test_events_and_channel_messages_of_a_page_that_left_reach_no_other_origin(self):
        shell = self.start_shell("documents/events")
        self.assertEqual(self.server.wait_report("app-heard"), "yes")
        caught = json.loads(self.server.wait_report("caught", timeout=60))
        self.assertEqual(caught, {"parse": 0, "listener": 0, "then": 0})
        self.assertIsNone(shell.process.poll())
        self.assertEqual(self.server.reports("page-error"), [])

    def test_back_and_forward_bring_pages_back_with_their_listeners_and_veto(self):
        shell = self.start_shell("documents/history")
        window = shell.wait_window(self.display)
        self.assertEqual(json.loads(self.server.wait_report("first-ready")),
                         {"visit": 1, "type": "navigate", "ping": 1})
        x, y, width, height = self.display.geometry(window)
        self.display.xdotool("mousemove", "--sync", x + width // 2, y + height // 2)
        self.display.xdotool("click", 1)
        self.assertEqual(json.loads(self.server.wait_report("second-ready"))["visit"], 1)
        self.server.put("go-back", "now")
        # Going back loads the first page anew: its listeners and its veto are the host's again.
        self.assertEqual(json.loads(self.server.wait_report("first-ready", index=1)),
                         {"visit": 2, "type": "back_forward", "ping": 2})
        self.display.request_close(window)
        self.assertEqual(self.server.wait_report("first-close-requested"), "2")
        # The veto held the window. Forward again, to a page that holds none.
        time.sleep(0.5)
        self.assertIsNone(shell.process.poll())
        self.server.put("go-forward", "now")
        self.assertEqual(json.loads(self.server.wait_report("second-ready", index=1)),
                         {"visit": 2, "type": "back_forward"})
        self.assertIsNone(shell.process.poll())
        self.display.request_close(window)
        self.assertEqual(shell.wait_exit(timeout=10), 0)
        self.assertEqual(self.server.reports("page-error"), [])

    def test_a_page_that_arrives_from_another_origin_is_answered_from_its_first_call(self):
        self.start_shell("documents/arrival")
        for round in range(5):
            self.assertEqual(json.loads(self.server.wait_report("arrived", index=round)), [])
        self.assertEqual(self.server.reports("page-error"), [])


if __name__ == "__main__":
    unittest.main()
