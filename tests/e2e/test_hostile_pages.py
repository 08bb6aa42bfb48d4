"""Hostile pages in the real web view: a page that replaces the built-ins and the bridge's
members, a remote page trying every grant, a frame of another origin, hand-made calls with
bad keys and bad bodies, a flood of calls. The host keeps running and answering throughout,
and the invoke key reaches nothing a page can read."""

import json
import unittest

import harness

HOST_FACTS = {"TESVINE_E2E_HOST_FACTS": "1"}


class HostilePageTest(harness.ShellTestCase):

    def start_with_facts(self, page, executable=None):
        shell = self.start_shell(page, env=HOST_FACTS, executable=executable)
        key = shell.wait_line("invoke-key ")[len("invoke-key "):]
        granted = json.loads(shell.wait_line("granted ")[len("granted "):])
        self.assertEqual(len(key), 20)
        return shell, key, granted

    def notes(self, shell):
        return [line[len("note "):] for line in shell.lines if line.startswith("note ")]

    def test_replaced_builtins_and_members_never_reach_the_key(self):
        # With the web-process module, calls pass through no event the page could hear; the
        # shell without it sends them through the bridge world's events, which the page hears.
        runs = [("module", None), ("events", harness.shell_without_web_process_module())]
        for index, (name, executable) in enumerate(runs):
            with self.subTest(name):
                self.check_hooks(index, executable, calls_heard=name == "events")

    def check_hooks(self, index, executable, calls_heard):
        shell, key, _ = self.start_with_facts("hostile/hooks", executable)

        def answers(tag, bytes_answer, fetched_bytes):
            return {
                "echo": {"ok": True, "value": {"tag": tag}},
                "bytes": bytes_answer,
                "large": 20000,
                "fail": {"ok": False, "value": f"failed {tag}"},
                "refused": {"ok": False,
                            "value": "Command plugin:window|set_title not allowed by ACL"},
                "channel": [[0, 10], [1, 20000], [2, 5], [3, fetched_bytes]],
            }

        hooked = json.loads(self.server.wait_report("hooks", index=index))
        over_the_scheme = answers("early", {"arrayBuffer": True, "length": 2048}, 3000)
        self.assertEqual(hooked["early"], over_the_scheme)
        self.assertEqual(hooked["late"], {**over_the_scheme,
                                          "echo": {"ok": True, "value": {"tag": "late"}},
                                          "fail": {"ok": False, "value": "failed late"}})
        self.assertEqual({name: result for name, result in hooked["tamper"].items()
                          if not result["unchanged"]}, {})
        self.assertGreater(len(hooked["tamper"]), 40)
        texts = self.server.wait_report("hooks-texts", index=index)
        # The hooks saw the calls go by (calls travel as script messages, but the URL of a
        # channel fetch is still built with a global) ...
        self.assertIn("plugin%3A__TESVINE_CHANNEL__%7Cfetch", texts)
        self.assertIn("failed early", texts)
        # ... and never the key.
        self.assertNotIn(key, texts)

        # Calls kept off the scheme: the page hears every text it hands to the bridge world
        # (and none that goes straight to the host), and the answers still come back.
        posted = json.loads(self.server.wait_report("hooks-posted", index=index))
        # Bytes answered by a script come as an array; a fetched array is JSON text of it.
        # Through the module, bytes come beside the reply and need no fetch.
        posted_bytes = ({"arrayBuffer": False} if calls_heard
                        else {"arrayBuffer": True, "length": 2048})
        self.assertEqual(posted["posted"], answers("posted", posted_bytes, 10681))
        posted_texts = self.server.wait_report("hooks-posted-texts", index=index)
        if calls_heard:
            self.assertIn('"cmd":"plugin:test|echo"', posted_texts)
        else:
            self.assertNotIn('"cmd":"plugin:test|echo"', posted_texts)
        self.assertNotIn(key, posted_texts)
        self.assertEqual(self.server.reports("page-error"), [])
        shell.stop()

    def test_a_remote_page_is_refused_every_grant(self):
        shell, _, granted = self.start_with_facts("hostile/remote")
        self.assertIn("plugin:test|note", granted)
        self.assertIn("plugin:window|is_fullscreen", granted)
        self.assertGreater(len(granted), 88)
        self.server.put("granted", json.dumps(granted))
        self.assertEqual(json.loads(self.server.wait_report("before")),
                         {"ok": True, "value": "before"})
        remote = json.loads(self.server.wait_report("remote"))
        self.assertTrue(remote["origin"].startswith("http://localhost:"), remote["origin"])
        self.assertEqual(sorted(remote["results"]), sorted(granted))
        for key, answers in remote["results"].items():
            refusal = {"settled": "failed", "value": f"Command {key} not allowed by ACL"}
            with self.subTest(key=key):
                self.assertEqual(answers, {"called": refusal, "posted": refusal})
        self.assertEqual(json.loads(self.server.wait_report("back")),
                         {"ok": True, "value": "back"})
        self.assertEqual(self.notes(shell), [])
        self.assertEqual(len(self.display.windows_of(shell.process.pid)), 1)
        self.assertEqual(self.server.reports("page-error"), [])

    def test_hand_made_calls_frames_and_floods(self):
        shell = self.start_shell("hostile/local")
        failed = {"settled": "failed"}

        keys = json.loads(self.server.wait_report("keys"))
        self.assertEqual(keys.pop("absent"), {"settled": "answered", "status": 500, "answer": None,
                                              "text": "missing Tesvine-Invoke-Key header"})
        self.assertEqual(keys.pop("right"), {"settled": "answered", "status": 200, "answer": "ok",
                                             "text": "null"})
        self.assertEqual(keys, {name: failed for name in ("empty", "short", "long", "forged", "huge")})

        def refused(status, text):
            return {"settled": "answered", "status": status, "answer": None, "text": text}

        def error(text):
            return {"settled": "answered", "status": 200, "answer": "error", "text": json.dumps(text)}

        bodies = json.loads(self.server.wait_report("bodies"))
        for name in ("invalid utf-8", "not json"):
            self.assertEqual(bodies[name]["status"], 500, name)
            self.assertIn("parse error", bodies.pop(name)["text"])
        self.assertEqual(bodies, {
            "empty json": error(
                "invalid args `value` for command `echo`: command echo missing required key value"),
            "empty bytes": error(
                "invalid args `value` for command `echo`: command echo expected a value for key "
                "value but the IPC call used a bytes payload"),
            "nested 10000": refused(500, "JSON nesting deeper than 128 levels"),
            "nested value": refused(500, "JSON nesting deeper than 128 levels"),
            "other type": refused(500, "content type text/html is not implemented"),
            "after": {"ok": True, "value": "after bodies"},
        })

        posted = json.loads(self.server.wait_report("posted"))
        self.assertEqual(posted, {
            "errors": ["JSON nesting deeper than 128 levels",
                       "invalid value: integer `-1`, expected u32", "missing field `callback`"],
            "after": {"ok": True, "value": "after posts"}})

        self.assertEqual(json.loads(self.server.wait_report("flood", timeout=120)),
                         {"counts": {"1": 10000}, "wrong": [], "missingCallbacks": 0})

        frame = json.loads(self.server.wait_report("frame"))
        missing_key = "status 500: missing Tesvine-Invoke-Key header"
        self.assertEqual(frame, {
            "bridge": "undefined", "ipc": "undefined", "marker": "undefined",
            "messageHandler": "absent", "parent bridge": "SecurityError",
            "parent ipc": "SecurityError", "parent document": "SecurityError",
            "noKey": missing_key, "forgedKey": "failed", "channelFetch": ["failed"] * 8,
            "channelFetchNoKey": missing_key})
        self.assertEqual(json.loads(self.server.wait_report("after-frame")),
                         {"ok": True, "value": "after frame"})

        blocked = json.loads(self.server.wait_report("blocked", timeout=60))
        self.assertEqual(blocked, {
            "first": {"ok": True, "value": "posted"},
            "over": {"settled": "failed",
                     "value": "the posted message is larger than the limit of 67108864 bytes"},
            "after": {"ok": True, "value": "after"},
            "flood": {"counts": {"1": 1000}, "wrong": [], "missingCallbacks": 0}})
        # Of all the hand-made calls only the one with the right key ran.
        self.assertEqual(self.notes(shell), ["key-right"])
        self.assertIsNone(shell.process.poll())
        self.assertEqual(self.server.reports("page-error"), [])

if __name__ == "__main__":
    unittest.main()
