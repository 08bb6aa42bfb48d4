"""Bytes both ways between a page and the host in the real web view, at the sizes where the
way they travel changes, whole and unchanged, with nothing of the page able to see an answer's
buffer before it is handed over."""

import json

import harness

MIB = 1024 * 1024


class ByteTransportTest(harness.ShellTestCase):

    def test_answers_and_payloads_arrive_byte_for_byte_at_every_size(self):
        shell = self.start_shell("bridge/bytes")
        results = json.loads(self.server.wait_report("bytes", timeout=120))
        shell.stop()
        self.assertNotIn("error", results)
        answer_sizes = [0, 1, 1023, 1024, 65536, 4 * MIB, 16 * MIB, 16 * MIB + 1]
        self.assertEqual(results["answers"], {str(size): True for size in answer_sizes})
        upload_sizes = [1, 65535, 65536, 65537, 4 * MIB, 16 * MIB, 16 * MIB + 1]
        self.assertEqual(results["uploads"], {str(size): True for size in upload_sizes})
        self.assertTrue(results["view"])
        self.assertEqual(results["seen"], [])

    def test_byte_values_written_as_json_numbers_arrive_byte_for_byte_at_every_size(self):
        shell = self.start_shell("bridge/byte-values")
        results = json.loads(self.server.wait_report("byte-values", timeout=120))
        shell.stop()
        self.assertNotIn("error", results)
        # The sizes still fall on both sides of the largest text sent straight to the host.
        self.assertLess(results["array 256"]["text"], MIB)
        self.assertGreater(results["array 300"]["text"], MIB)
        self.assertGreater(results["array 4096"]["text"], 12 * MIB)
        self.assertEqual({name: result["same"] for name, result in results.items()
                          if name.startswith("array ")},
                         {f"array {height}": True for height in (1, 256, 300, 1024, 4096)})
        self.assertIs(results["typed"], True)


if __name__ == "__main__":
    import unittest
    unittest.main()
