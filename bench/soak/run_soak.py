#!/usr/bin/env python3
"""A long run of mixed calls in the real web view under Xvfb: up to a million calls (small and
large JSON, raw bytes, errors, channel messages sent directly and parked for fetching), a few
in flight at once. Samples the resident memory (VmRSS) of the shell and of the engine's
processes as the calls go, and prints its growth after warm-up.

    bench/soak/run_soak.py <build dir> [calls] [concurrency] [warm-up calls]

Build first, as a release build:
    cmake --preset release
    cmake --build build/release --target tesvine_soak_shell
"""

import json
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
import harness  # noqa: E402

SAMPLE_SECONDS = 2.0


def resident_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def engine_processes(group):
    """The engine's helper processes in the shell's process group: {pid: name}."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                name, rest = f.read().split(" (", 1)[1].rsplit(") ", 1)
        except (OSError, ValueError, IndexError):
            continue
        if int(rest.split()[2]) == group and name.startswith("WebKit"):
            found[int(entry)] = name
    return found


class Sampler:
    """Samples the shell's and the engine's resident memory, each sample tagged with the
    number of calls done by then."""

    def __init__(self, shell, server):
        self.shell = shell
        self.server = server
        self.samples = []  # (calls done, {label: KiB})
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def calls_done(self):
        progress = self.server.reports("progress")
        return json.loads(progress[-1])["done"] if progress else 0

    def sample(self):
        pid = self.shell.process.pid
        values = {"shell": resident_kib(pid)}
        for child, name in engine_processes(pid).items():
            values[f"{name} {child}"] = resident_kib(child)
        self.samples.append((self.calls_done(), values))

    def _run(self):
        while not self._stop.wait(SAMPLE_SECONDS):
            self.sample()

    def stop(self):
        self._stop.set()
        self._thread.join()
        self.sample()


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    calls = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    concurrency = int(sys.argv[3]) if len(sys.argv) > 3 else 16
    warm_up = int(sys.argv[4]) if len(sys.argv) > 4 else min(50_000, calls // 10)
    every = max(1000, calls // 100)
    shell_path = build if build.endswith("shell") else os.path.join(
        build, "bench", "soak", "tesvine_soak_shell")
    display = harness.XDisplay(window_manager=False)
    server = harness.PageServer(root=os.path.join(HERE, "page"))
    shell = sampler = None
    try:
        shell = harness.Shell(display, server.url(
            f"?calls={calls}&concurrency={concurrency}&every={every}"), executable=shell_path)
        sampler = Sampler(shell, server)
        done = json.loads(server.wait_report("done", timeout=6 * 3600))
        sampler.stop()
        if shell.process.poll() is not None:
            sys.exit(f"the shell ended early with code {shell.process.returncode}")
    finally:
        if sampler:
            sampler.stop()
        if shell:
            shell.stop()
        server.stop()
        display.stop()
    if "error" in done:
        sys.exit(f"the soak page failed: {done['error']}")

    print(f"{done['done']} calls ({concurrency} in flight) in {done['ms'] / 1000:.1f} s, "
          f"{done['done'] / (done['ms'] / 1000):.0f} calls/s; wrong answers {done['wrong']}, "
          f"failed calls {done['failed']}")
    samples = sampler.samples
    labels = sorted({label for _, values in samples for label in values},
                    key=lambda label: (label != "shell", label))
    print(f"Resident memory (VmRSS, MiB) by calls done, sampled every {SAMPLE_SECONDS:.0f} s:")
    print("  " + f"{'calls':>9} " + " ".join(f"{label[:26]:>26}" for label in labels))
    # The first sample at or past each tenth of the run, and the last.
    rows = []
    for tenth in range(11):
        row = next((sample for sample in samples if sample[0] >= calls * tenth // 10), None)
        if row and row not in rows:
            rows.append(row)
    if samples[-1] not in rows:
        rows.append(samples[-1])
    for count, values in rows:
        print("  " + f"{count:>9} " + " ".join(
            f"{values[label] / 1024 if values.get(label) else 0:>26.1f}" for label in labels))

    print(f"Growth after warm-up ({warm_up} calls) to the end:")
    after = [(count, values) for count, values in samples if count >= warm_up]
    if len(after) < 2:
        print("  too few samples after warm-up")
        return
    first, last = after[0][1], after[-1][1]
    for label in labels:
        if first.get(label) and last.get(label):
            growth = (last[label] - first[label]) / first[label] * 100
            print(f"  {label:<32} {first[label] / 1024:8.1f} MiB -> {last[label] / 1024:8.1f} MiB"
                  f"   {growth:+6.1f} %")


if __name__ == "__main__":
    main()
