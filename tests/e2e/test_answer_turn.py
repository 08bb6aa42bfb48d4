"""When what awaits an answer runs, in the real web view: the continuation of a call runs
before a task queued as its answer came, not a loop turn later after whatever task comes
next."""

import json
import unittest

import harness


class AnswerTurnTest(harness.ShellTestCase):

    def test_what_awaits_an_answer_runs_before_the_next_task(self):
        shell = self.start_shell("answer-turn")
        results = json.loads(self.server.wait_report("turn", timeout=120))
        shell.stop()
        self.assertNotIn("error", results)
        self.assertEqual(len(results["answer"]), 40)
        self.assertEqual([order for order in results["answer"]
                          if order != "settled continuation task"], [])


if __name__ == "__main__":
    unittest.main()
