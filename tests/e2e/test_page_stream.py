"""What the host sends a document, in the real web view: events and channel messages that
reach the page before the answer of a call sent after them, past a page that hooks what they
could pass through; many that come together, whole and in order past listeners that throw;
and none for a document that is gone reaching the next one."""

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

    def test_messages_that_come_together_arrive_whole_and_in_order_past_throwing_listeners(self):
        shell = self.start_shell("stream/runs")
        results = json.loads(self.server.wait_report("runs", timeout=120))
        shell.stop()
        self.assertNotIn("error", results)
        self.assertEqual(results["pastArrayHooks"], {"arrived": 40, "inOrder": True, "hooked": ""})
        self.assertEqual(results["channelsWhole"], [True] * 12)
        self.assertTrue(results["emitsAnsweredAfterTheirEvents"])
        self.assertTrue(results["eventsInOrder"])

    def test_messages_for_a_document_that_navigated_away_do_not_reach_the_next(self):
        # Navigating after the calls are sent, and from a listener while the messages that came
        # with its own are being handed over.
        for index, page in enumerate(["stream/leave", "stream/leave-in-run"]):
            with self.subTest(page=page):
                shell = self.start_shell(page)
                results = json.loads(self.server.wait_report("leave", timeout=120, index=index))
                shell.stop()
                self.assertEqual(results, {"strays": 0})


if __name__ == "__main__":
    unittest.main()
