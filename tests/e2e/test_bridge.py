"""The bridge in the real web view: calls over the "ipc" scheme and over posted messages,
refusals, channels, and what a page without the invoke key (or of another origin) gets."""

import json
import unittest

import harness


class BridgeTest(harness.ShellTestCase):

    def notes(self, shell):
        return [line[len("note "):] for line in shell.lines if line.startswith("note ")]

    def test_calls_refusals_and_channels(self):
        shell = self.start_shell("bridge/calls")
        calls = json.loads(self.server.wait_report("calls"))

        self.assertEqual(calls["echo"], {"ok": True, "value": {"text": "hé", "n": 1}})
        self.assertEqual(calls["setTitle"],
                         {"ok": False, "value": "Command plugin:window|set_title not allowed by ACL"})
        self.assertEqual(calls["trayNew"], {"ok": False, "value": "plugin tray not found"})
        self.assertEqual(calls["fail"], {"ok": False, "value": "on purpose"})
        self.assertEqual(calls["bytes"], {"arrayBuffer": True, "length": 4096, "at300": 300 % 251})

        self.assertIsNone(calls["channelCall"])
        by_index = sorted(calls["channel"], key=lambda arrival: arrival["index"])
        self.assertEqual(by_index, [
            {"index": 0, "kind": "object", "size": 10},
            {"index": 1, "kind": "object", "size": 20000},
            {"index": 2, "kind": "object", "size": 12},
            {"index": 3, "kind": "ArrayBuffer", "size": 5},
        ])
        # The large message is fetched by the page, so it comes after the later direct ones.
        self.assertEqual(calls["channel"][-1]["index"], 1)

    def test_only_calls_with_the_invoke_key_run(self):
        shell = self.start_shell("bridge/calls")
        keys = json.loads(self.server.wait_report("keys"))
        self.assertEqual(keys["rightFetch"], {"settled": "answered", "value": "null"})
        # No HTTP answer comes back: the engine ends the load as failed once the host lets go
        # of the request, so the page cannot tell a wrong key from an unreachable endpoint.
        self.assertEqual(keys["wrongFetch"]["settled"], "failed")
        self.assertEqual(keys["wrongMessage"], {"settled": "pending"})

        limit = json.loads(self.server.wait_report("limit"))
        self.assertEqual(limit["over"], {
            "ok": False, "value": "the call body is larger than the limit of 67108864 bytes"})
        self.assertEqual(limit["after"], {"ok": True, "value": "after"})

        frame = json.loads(self.server.wait_report("frame"))
        self.assertEqual(frame["bridge"], "undefined")
        self.assertEqual(frame["ipc"], "undefined")
        self.assertEqual(frame["keyLength"], 20)
        self.assertEqual(frame["messageHandler"], "absent")
        self.assertEqual(frame["relay"], "SecurityError")
        self.assertEqual(frame["replyHandler"], "absent")
        self.assertEqual(frame["directCall"], "undefined")
        self.assertFalse(frame["callTaken"])
        self.assertEqual(frame["parentCall"], "SecurityError")
        shell.wait_line("note after-frame")
        self.assertEqual(self.notes(shell), ["right-key", "after-frame"])

        remote = json.loads(self.server.wait_report("remote"))
        self.assertTrue(remote["origin"].startswith("http://localhost:"), remote["origin"])
        self.assertEqual(remote["echo"],
                         {"ok": False, "value": "Command plugin:test|echo not allowed by ACL"})

        shell.stop()
        dropped = [line for line in shell.stderr.splitlines() if "invoke key" in line]
        self.assertGreaterEqual(len(dropped), 2)
        self.assertNotIn(keys["key"], shell.stderr)
        self.assertNotIn(keys["wrong"], shell.stderr)

    def test_calls_take_the_reply_transport_with_the_scheme_s_answers(self):
        # With the web-process module beside the shell, calls go straight to the host and the
        # page world sees no event of them; without it they take the bridge world's events.
        # The answers are the same either way.
        all_calls = ["plugin:test|echo", "plugin:window|set_title", "plugin:test|fail",
                     "plugin:test|bytes", "plugin:test|bytes"]
        runs = [("module", None, [], 0),
                ("events", harness.shell_without_web_process_module(), all_calls, 5)]
        for index, (name, executable, handed_over, replies) in enumerate(runs):
            with self.subTest(name):
                shell = self.start_shell("bridge/reply", executable=executable)
                results = json.loads(self.server.wait_report("reply", index=index))
                shell.stop()
                self.assertEqual(results["directFunction"], "undefined")
                self.assertEqual(results["handedOver"], handed_over)
                self.assertEqual(results["replies"], replies)
                self.check_reply_answers(results)

    def check_reply_answers(self, results):
        self.assertNotIn("error", results)
        self.assertEqual(results["echo"], {"ok": True, "value": {"text": "hé", "n": 1}})
        self.assertEqual(json.loads(results["schemeEcho"]), {"text": "hé", "n": 1})
        refusal = "Command plugin:window|set_title not allowed by ACL"
        self.assertEqual(results["setTitle"], {"ok": False, "value": refusal})
        self.assertEqual(json.loads(results["schemeSetTitle"]), refusal)
        self.assertEqual(results["fail"], {"ok": False, "value": "on purpose"})
        self.assertTrue(results["smallBytes"])
        self.assertTrue(results["largeBytes"])
        self.assertTrue(results["rawEcho"])
        self.assertEqual(results["rawSmall"], [0, 127, 128, 255])
        self.assertEqual(results["bytePayloadHandedOver"], 0)
        self.assertEqual(results["bytePayload"]["ok"], False)
        self.assertIn("bytes payload", results["bytePayload"]["value"])

    def test_a_document_that_cannot_reach_the_scheme_uses_messages(self):
        self.start_shell("bridge/fallback")
        results = json.loads(self.server.wait_report("fallback"))
        self.assertEqual(results["viaChannel"], 20000)
        # The channel's fetch was the one blocked request; the direct answer needed none.
        self.assertEqual(len(results["violationsAfterChannel"]), 1)
        self.assertTrue(results["violationsAfterChannel"][0].startswith("ipc:"),
                        results["violationsAfterChannel"])
        self.assertEqual(results["direct"], 20000)
        self.assertEqual(results["echo"], {"ok": True, "value": "via messages"})
        self.assertEqual(results["refused"],
                         {"ok": False, "value": "Command plugin:window|set_title not allowed by ACL"})
        self.assertEqual(results["bytes"], [0, 1, 2])
        self.assertEqual(results["violationsAtEnd"], results["violationsAfterChannel"])


if __name__ == "__main__":
    unittest.main()
