"""A web process taken over by an attacker, played by a test-only web-process module
(hostile_module/) that the engine loads in place of the shell's own: with the engine's sandbox
on it reaches none of the user's files, and its flood of calls on the direct-call socket, whose
replies it never reads, neither fills the shell's memory nor keeps a close from ending the
shell."""

import os
import shutil
import tempfile
import time
import unittest

import engine_processes
import harness

LINE = "hostile-module: "
UNSANDBOXED_LINE = "web processes run without the engine's sandbox"
DEVELOPMENT_VARIABLE = "TESVINE_E2E_DEVELOPMENT"
# AddressSanitizer keeps freed memory from reuse for a while (256 MiB of it by default) to
# catch late uses; the bound is on what the shell itself holds, so the quarantine is small.
SMALL_QUARANTINE = {
    "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=16"}
MIB = 1024 * 1024
# The shell stops reading a peer whose unread replies hold 64 MiB; one reply (4 MiB here) may
# take it past that, the socket's own buffers hold some more, and the allocator keeps some
# of what was freed. Without the bound the shell held 1.5 GB more within the few seconds
# watched here (and 2 GB after 600 such calls).
MOST_GROWTH = 192 * MIB
WATCHED_SECONDS = 5
# A close request ended the flooded shell's run (its "exit" line) within 0.1 s, and the process, after
# the sanitizers' leak check, within 0.7 s, as for an idle shell; an unbounded read of the
# flood kept the main loop from the close for 9 s and more.
MOST_SECONDS_TO_END_THE_RUN = 1.0
MOST_SECONDS_TO_EXIT = 3.0


def module_lines(shell):
    return [line[len(LINE):] for line in shell.stderr.splitlines() if line.startswith(LINE)]


def wait_module_line(shell, prefix, timeout=harness.DEFAULT_TIMEOUT):
    """The first line of the module's that starts with prefix, without the prefix."""
    return harness.wait_until(
        lambda: next((line[len(prefix):].strip() for line in module_lines(shell)
                      if line.startswith(prefix)), None),
        timeout, f"the hostile module's {prefix!r} line; its lines so far: {module_lines(shell)}")


def resident_bytes(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    raise AssertionError(f"no VmRSS for {pid}")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(") ", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class HostileWebProcessTest(harness.ShellTestCase):

    def start(self, flood, env=None, home=None):
        return self.start_shell(f"hostile-module/{flood}",
                                executable=harness.shell_with_hostile_module(),
                                env={**SMALL_QUARANTINE, **(env or {})}, home=home)

    def test_with_the_sandbox_on_the_web_process_reaches_none_of_the_users_files(self):
        reason = engine_processes.sandbox_unavailable()
        if reason:
            self.skipTest(f"this machine cannot sandbox web processes: {reason}")
        # The same module in a web process outside the sandbox reaches all three, so a
        # failure is the sandbox's doing and not the probe's.
        unsandboxed = {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS": "1", DEVELOPMENT_VARIABLE: "1"}
        for name, env, contained in [("sandboxed", {}, True),
                                     ("development, told to drop the sandbox", unsandboxed, False)]:
            with self.subTest(name):
                home = tempfile.mkdtemp(prefix="tesvine-e2e-")
                self.addCleanup(shutil.rmtree, home, True)
                marker = os.path.join(home, "hostile-marker")
                written = os.path.join(home, "hostile-written")
                with open(marker, "w") as f:
                    f.write("the user's own file")
                shell = self.start("calls", env=env, home=home)
                read = wait_module_line(shell, "read-home ")
                wrote = wait_module_line(shell, "write-home ")
                listed = wait_module_line(shell, "list-home ")
                # The module ran in this shell's web process and its calls were answered.
                self.assertEqual(wait_module_line(shell, "answered "), "4 0")
                self.assertNotIn(UNSANDBOXED_LINE, shell.stderr)
                self.assertEqual(read.split(" ", 1)[0], marker)
                self.assertEqual(wrote.split(" ", 1)[0], written)
                self.assertEqual(read.split(" ", 1)[1].startswith("ok"), not contained, read)
                # The sandbox lends the web process folders under the home (the cache home), so
                # a file of that name may be made there, in the sandbox's own /tmp: what counts
                # is that none reaches the user's home.
                self.assertEqual(os.path.exists(written), not contained, wrote)
                self.assertEqual(listed.startswith("ok"), not contained, listed)
                if not contained:
                    self.assertEqual(listed, "ok " + ",".join(os.listdir("/home")))

    def test_a_flood_whose_replies_are_never_read_neither_fills_memory_nor_holds_off_a_close(self):
        # Large answers pile up unread; small calls keep the shell busy reading.
        for flood in ("bytes", "calls"):
            with self.subTest(flood):
                shell = self.start(flood)
                window = shell.wait_window(self.display)
                answered = wait_module_line(shell, "answered ")
                self.assertEqual(answered, "12 4194304" if flood == "bytes" else "4 0")
                wait_module_line(shell, "flooding ")
                pid = shell.process.pid
                before = resident_bytes(pid)
                busy_from = cpu_seconds(pid)
                most = before
                deadline = time.monotonic() + WATCHED_SECONDS
                while time.monotonic() < deadline:
                    most = max(most, resident_bytes(pid))
                    time.sleep(0.05)
                busy = cpu_seconds(pid) - busy_from
                sent = int(module_lines(shell)[-1].rsplit(" ", 1)[1])
                print(f"\n{flood}: resident {before / MIB:.0f} MiB before the flood, at most "
                      f"{most / MIB:.0f} MiB during it; {busy:.1f} s of processor time in "
                      f"{WATCHED_SECONDS} s; {sent} calls sent")
                self.assertLess(most - before, MOST_GROWTH)
                if flood == "bytes":
                    # The shell did answer the flood until it held its bound of replies.
                    self.assertGreater(most - before, 32 * MIB)
                else:
                    # The shell was kept at work by the flood all along.
                    self.assertGreater(busy, WATCHED_SECONDS / 4)
                    self.assertGreater(sent, 1000)

                pressed = time.monotonic()
                self.display.request_close(window)
                self.assertEqual(shell.wait_line("exit "), "exit 0")
                ended = time.monotonic() - pressed
                self.assertEqual(shell.wait_exit(), 0)
                exited = time.monotonic() - pressed
                print(f"{flood}: the close request ended the run in {ended:.2f} s, the process in "
                      f"{exited:.2f} s")
                self.assertLess(ended, MOST_SECONDS_TO_END_THE_RUN)
                self.assertLess(exited, MOST_SECONDS_TO_EXIT)


if __name__ == "__main__":
    unittest.main()
