"""What the environment can open of the engine to other processes: in the release flavour
nothing (the remote inspector's ports stay shut, no other library enters the web
processes), in the development flavour all of it, which WebDriver and the remote inspector
need."""

import json
import os
import re
import socket
import tempfile
import unittest
import urllib.request

import engine_processes
import harness

DEVELOPMENT_VARIABLE = "TESVINE_E2E_DEVELOPMENT"
HTTP_INSPECTOR = "WEBKIT_INSPECTOR_HTTP_SERVER"
INSPECTOR = "WEBKIT_INSPECTOR_SERVER"
IGNORED_LINE = re.compile(r"^tesvine: this build cannot be driven from outside; ignored: (.*)$",
                          re.M)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=5):
            return True
    except OSError:
        return False


def listed_targets(port):
    """The page addresses the inspector's HTTP server lists (its front page), or None when
    nothing answers there."""
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/", timeout=10) as answer:
            page = answer.read().decode("utf-8", "replace")
    except OSError:
        return None
    return re.findall(r'class="targeturl">([^<]*)<', page)


class OutsideDrivingTest(harness.ShellTestCase):

    def start_loaded(self, page, report, env):
        index = len(self.server.reports(report))
        shell = self.start_shell(page, env=env)
        value = self.server.wait_report(report, index=index)
        return shell, value

    def ignored(self, shell):
        said = IGNORED_LINE.findall(shell.stderr)
        return said[0].split(", ") if said else []

    def test_the_remote_inspector_listens_only_in_the_development_flavour(self):
        # One variable at a time: with both set the engine opens only the HTTP one.
        for variable in (HTTP_INSPECTOR, INSPECTOR):
            for development in (False, True):
                with self.subTest(variable=variable, development=development):
                    port = free_port()
                    env = {variable: f"127.0.0.1:{port}"}
                    if development:
                        env[DEVELOPMENT_VARIABLE] = "1"
                    shell, page = self.start_loaded("blank", "loaded", env)
                    self.assertEqual(accepts(port), development)
                    if variable == HTTP_INSPECTOR:
                        self.assertEqual(listed_targets(port), [page] if development else None)
                    shell.stop()
                    self.assertEqual(self.ignored(shell), [] if development else [variable])

    def test_the_shipped_shell_opens_no_inspector_port(self):
        product = os.environ.get("TESVINE_E2E_PRODUCT")
        if not product:
            self.skipTest("TESVINE_E2E_PRODUCT is not set")
        http_port, port = free_port(), free_port()
        shell = self.start_shell("blank", executable=product, env={
            HTTP_INSPECTOR: f"127.0.0.1:{http_port}", INSPECTOR: f"127.0.0.1:{port}"})
        # Its page is the service's, out of reach here. The inspector would listen from the
        # moment its web context exists, which is before that context's first web process.
        harness.wait_until(lambda: engine_processes.web_processes(shell.process.pid),
                           what="the shell's web process")
        self.assertFalse(accepts(http_port))
        self.assertFalse(accepts(port))
        self.assertIsNone(listed_targets(http_port))
        shell.stop()
        self.assertEqual(sorted(self.ignored(shell)), sorted([HTTP_INSPECTOR, INSPECTOR]))

    def test_no_other_library_enters_the_web_processes_of_a_release_build(self):
        # A folder without the engine's bundle: a web process that took it would load none,
        # and with it not the shell's module, so calls would take the bridge world's events.
        folder = tempfile.TemporaryDirectory(prefix="tesvine-bundle-")
        self.addCleanup(folder.cleanup)
        for development in (False, True):
            with self.subTest(development=development):
                env = {"WEBKIT_INJECTED_BUNDLE_PATH": folder.name}
                if development:
                    env[DEVELOPMENT_VARIABLE] = "1"
                shell, text = self.start_loaded("bridge/reply", "reply", env)
                results = json.loads(text)
                self.assertEqual(results["echo"], {"ok": True, "value": {"text": "hé", "n": 1}})
                self.assertEqual(results["handedOver"] == [], not development,
                                 results["handedOver"])
                shell.stop()
                self.assertEqual(self.ignored(shell),
                                 [] if development else ["WEBKIT_INJECTED_BUNDLE_PATH"])


if __name__ == "__main__":
    unittest.main()
