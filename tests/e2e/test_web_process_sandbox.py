"""The engine's sandbox around the shell's web processes: each runs under bubblewrap, in a
mount namespace of its own that shows none of the user's files in the home or the profile,
with the shell's web-process module loaded and the bridge's calls answered through it and
its direct-call socket; and a machine that cannot sandbox runs the shell all the same,
saying so."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

import engine_processes
import harness

DEVELOPMENT_VARIABLE = "TESVINE_E2E_DEVELOPMENT"
UNSANDBOXED_LINE = "web processes run without the engine's sandbox"
MODULE = "tesvine-web-process.so"


class WebProcessSandboxTest(harness.ShellTestCase):

    def start_bridge_page(self, **kwargs):
        """A shell on the bridge page that calls the host; its results once they are in."""
        index = len(self.server.reports("reply"))
        shell = self.start_shell("bridge/reply", **kwargs)
        results = json.loads(self.server.wait_report("reply", index=index))
        return shell, results

    def check_calls_answered_through_the_module(self, results):
        # Answered, and none of them handed to the bridge world's events: they went through
        # the module in the web process.
        self.assertNotIn("error", results)
        self.assertEqual(results["echo"], {"ok": True, "value": {"text": "hé", "n": 1}})
        self.assertTrue(results["largeBytes"])
        self.assertTrue(results["rawEcho"])
        self.assertEqual(results["handedOver"], [])
        self.assertEqual(results["replies"], 0)

    def web_processes(self, shell):
        found = engine_processes.web_processes(shell.process.pid)
        self.assertTrue(found, "the shell has no web process")
        return found

    def check_direct_call_socket(self, shell, pid):
        # The engine's own channel between the two is a packet socket; the module's
        # direct-call socket is the stream socket beside it.
        self.assertIn("u_str", engine_processes.socket_kinds_between(pid, shell.process.pid))

    def test_web_processes_are_contained_unless_a_development_build_is_told_otherwise(self):
        reason = engine_processes.sandbox_unavailable()
        if reason:
            self.skipTest(f"this machine cannot sandbox web processes: {reason}")
        # The engine's own switch that takes the sandbox down counts only in the development
        # flavour.
        drop = {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS": "1"}
        runs = [("release", {}, True),
                ("release, told to drop the sandbox", drop, True),
                ("development, told to drop the sandbox", {**drop, DEVELOPMENT_VARIABLE: "1"},
                 False)]
        for name, env, contained in runs:
            with self.subTest(name):
                shell, results = self.start_bridge_page(env=env)
                self.check_calls_answered_through_the_module(results)
                # The engine lends the sandbox the profile's media-key folder, and nothing
                # else of the profile or the home.
                profile = os.path.join(shell.home, "data", "com.tesvine.app")
                markers = [os.path.join(shell.home, "marker"), os.path.join(profile, "marker")]
                for marker in markers:
                    with open(marker, "w") as f:
                        f.write("the user's own file")
                shell_namespace = engine_processes.mount_namespace(shell.process.pid)
                for pid, between in self.web_processes(shell).items():
                    self.assertTrue(engine_processes.maps_module(pid, MODULE))
                    self.check_direct_call_socket(shell, pid)
                    self.assertEqual(
                        engine_processes.mount_namespace(pid) != shell_namespace, contained)
                    self.assertEqual("bwrap" in between, contained, between)
                    for marker in markers:
                        self.assertEqual(engine_processes.sees(pid, marker), not contained, marker)
                shell.stop()
                self.assertNotIn(UNSANDBOXED_LINE, shell.stderr)

    def test_a_machine_that_cannot_sandbox_runs_the_shell_unsandboxed_and_says_so(self):
        # The shell runs in a mount namespace of its own whose bubblewrap fails the way it
        # does on a kernel without user namespaces.
        if os.geteuid() != 0 or not shutil.which("unshare"):
            self.skipTest("making a machine that cannot sandbox needs root and unshare")
        folder = tempfile.mkdtemp(prefix="tesvine-no-sandbox-")
        self.addCleanup(shutil.rmtree, folder, True)
        failing = os.path.join(folder, "bwrap")
        with open(failing, "w") as f:
            f.write("#!/bin/sh\necho 'bwrap: No permissions to create new namespace' >&2\nexit 1\n")
        os.chmod(failing, 0o755)
        probe = subprocess.run(
            ["unshare", "--mount", "--propagation", "private", "sh", "-c",
             'mount --bind "$0" /usr/bin/bwrap && exec /usr/bin/bwrap', failing],
            capture_output=True, text=True, timeout=30)
        if "No permissions" not in probe.stderr:
            self.skipTest(f"no mount namespace to replace bubblewrap in: {probe.stderr.strip()}")

        executable = os.environ["TESVINE_E2E_SHELL"]
        shell, results = self.start_bridge_page(
            executable="unshare",
            args=("--mount", "--propagation", "private", "sh", "-c",
                  'mount --bind "$0" /usr/bin/bwrap && exec "$1"', failing, executable))
        self.check_calls_answered_through_the_module(results)
        shell_namespace = engine_processes.mount_namespace(shell.process.pid)
        for pid, between in self.web_processes(shell).items():
            self.assertEqual(engine_processes.mount_namespace(pid), shell_namespace)
            self.assertNotIn("bwrap", between)
            self.check_direct_call_socket(shell, pid)
        shell.stop()
        said = [line for line in shell.stderr.splitlines() if UNSANDBOXED_LINE in line]
        self.assertEqual(len(said), 1, shell.stderr)
        self.assertIn("No permissions to create new namespace", said[0])


if __name__ == "__main__":
    unittest.main()
