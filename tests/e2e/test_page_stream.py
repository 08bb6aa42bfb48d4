"""What the host sends a document, in the real web view: events and channel messages that
reach the page before the answer of a call sent after them, past a page that hooks what they
could pass through; and none for a document that is gone reaching the next one."""

import json
import unittest

import harness


class PageStreamTest(harness.ShellTestCase):

    def test_events_and_channel_messages_arrive_before_later_answers_and_past_page_hooks(self):
        shell = self.start_shell("stream/order")
        results = json.loads(self.server.wait_report("order", timeout=120))
        shell.stop()
        self.assertNotIn("error", results)
        self.assertEqual(results["lateEvents"], [])
        self.assertTrue(results["eventsInOrder"])
        self.assertTrue(results["channelsWholeBeforeAnswers"])
        self.assertEqual(results["hooked"], [])
        self.assertEqual(sorted(results["refused"]),
                         ["__internal_unstable_listeners_function_id__", "runCallback"])

    def test_messages_for_a_document_that_navigated_away_do_not_reach_the_next(self):
        shell = self.start_shell("stream/leave")
        results = json.loads(self.server.wait_report("leave", timeout=120))
        shell.stop()
        self.assertEqual(results, {"strays": 0})


if __name__ == "__main__":
    unittest.main()
