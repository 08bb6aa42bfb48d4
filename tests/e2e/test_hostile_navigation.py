"""Hostile navigations and a second web view: documents of file:, data: and javascript: URLs
get nothing of the host; a second web view's channels and parked data are out of reach of
the first, and the other way round."""

import json
import unittest

import harness


class HostileNavigationTest(harness.ShellTestCase):

    def notes(self, shell):
        return [line[len("note "):] for line in shell.lines if line.startswith("note ")]

    def test_file_data_and_javascript_urls(self):
        shell = self.start_shell("hostile/navigate")
        self.server.put("pages-folder", "file://" + harness.PAGES)
        self.assertEqual(self.server.wait_report("done", timeout=120), "still answered")
        own = self.server.url("hostile/navigate/")
        steps = ["file, location", "file, link", "data, location", "data, link",
                 "javascript, location", "javascript, link"]
        for step, name in enumerate(steps):
            with self.subTest(name):
                self.assertEqual(self.server.reports(f"step-{step}"), [name])
                self.assertEqual(self.server.reports(f"threw-{step}"), [])
                landed = [json.loads(seen) for seen in self.server.reports(f"landed-{step}")]
                stayed = self.server.reports(f"stayed-{step}")
                if name.startswith(("file", "data")):
                    # The engine refuses them: the page stays where it was.
                    self.assertEqual(landed, [])
                    self.assertEqual(len(stayed), 1)
                    self.assertTrue(stayed[0].startswith(own), stayed[0])
                else:
                    # A javascript: URL's text may become a document, but of the page's own
                    # URL and origin: the page's own content, nothing new.
                    self.assertEqual(len(landed) + len(stayed), 1)
                    for seen in landed:
                        self.assertTrue(own.startswith(seen["url"]) or seen["url"].startswith(own),
                                        seen)
        self.assertTrue(all(note.startswith("from " + self.server.origin)
                            for note in self.notes(shell)), self.notes(shell))

    def test_a_second_web_view_reaches_nothing_of_the_first(self):
        shell = self.start_shell("hostile/views")
        # Messages for a callback of the other web view's document go to the calling web
        # view, where each finds no callback (two direct, two fetched).
        self.assertEqual(json.loads(self.server.wait_report("sent-to-other")),
                         {"answer": {"ok": True, "value": None}, "missing": 4})
        shell.wait_line("note parked")
        self.server.put("parked", "1")
        second = json.loads(self.server.wait_report("second-tried"))
        self.assertEqual(second, {
            "arrivals": 0,
            "fetched": {json.dumps({"ok": False, "value": "data not found"},
                                   separators=(",", ":")): 64},
            "echo": {"ok": False, "value": "Command plugin:test|echo not allowed by ACL"}})
        # The parked answer was there all along, for its own web view.
        self.assertEqual(json.loads(self.server.wait_report("main")),
                         {"parked": 20000, "echo": {"ok": True, "value": "main"}})
        self.assertEqual(self.server.reports("page-error"), [])
        self.assertEqual(self.notes(shell), ["parked"])


if __name__ == "__main__":
    unittest.main()
