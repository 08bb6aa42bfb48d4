"""The order of members in what the page receives from the real shell: answers and built-in
event payloads with their members in the order the page contract writes them, and the page's
own event payload reaching its listener in the order the page wrote it. The page reports the
texts as JSON.stringify made them, so the test compares the members' order, not only values."""

import json
import unittest

import harness


def members(text):
    """The member names of the object in `text`, in the order of the text."""
    return list(json.loads(text))


class MemberOrderTest(harness.ShellTestCase):

    def test_answers_and_payloads_keep_their_members_in_order(self):
        shell = self.start_shell("events/order")
        window = shell.wait_window(self.display)
        self.assertEqual(self.server.wait_report("order:ready"), "listening")

        for name, expected in [("image-size", ["width", "height"]),
                               ("inner-size", ["width", "height"]),
                               ("inner-position", ["x", "y"])]:
            with self.subTest(answer=name):
                self.assertEqual(members(self.server.wait_report("order:" + name)), expected)

        with self.subTest(payload="the page's own"):
            # As the page wrote it, nested members too.
            self.assertEqual(self.server.wait_report("order:note"),
                             self.server.wait_report("order:sent"))

        self.display.xdotool("windowsize", "--sync", window, 900, 650)
        self.display.xdotool("windowmove", "--sync", window, 40, 60)
        # The page reports the resize some time after the window has it: none may be there at
        # the first look.
        def resized():
            reports = self.server.reports("order:resize")
            return bool(reports) and json.loads(reports[-1]) == {"width": 900, "height": 650}
        harness.wait_until(resized, what="the resize to 900 x 650")
        self.server.wait_report("order:move")
        for name, expected in [("resize", ["width", "height"]), ("move", ["x", "y"])]:
            with self.subTest(event=name):
                for text in self.server.reports("order:" + name):
                    self.assertEqual(members(text), expected, text)


if __name__ == "__main__":
    unittest.main()
