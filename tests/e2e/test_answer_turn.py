"""When what awaits an answer runs, in the real web view: the continuation of a call, and the
microtasks a listener queues as an event reaches it, run before a task queued beside them,
not a loop turn later after whatever task comes next."""

import json
import unittest

import harness


class AnswerTurnTest(harness.ShellTestCase):

    def test_what_awaits_answers_and_events_runs_before_the_next_task(self):
        shell = self.start_shell("answer-turn")
        results = json.loads(self.server.wait_report("turn", timeout=120))
        shell.stop()
        self.assertNotIn("error", results)
        for kind, expected in [("event", "listener microtask task"),
                               ("answer", "settled continuation task")]:
            with self.subTest(kind=kind):
                self.assertEqual(len(results[kind]), 40)
                self.assertEqual([order for order in results[kind] if order != expected], [])


if __name__ == "__main__":
    unittest.main()
