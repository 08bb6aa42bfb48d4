#!/usr/bin/env python3
"""Round trip of a trivial bridge call over the "ipc" scheme, beside a bare fetch to a scheme
that the host answers at once, and the throughput of a 4 MiB raw answer, in the real web
view under Xvfb.

    bench/ipc/run_bench.py <build dir> [calls] [4 MiB runs]

Build first, as a release build:
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESVINE_BUILD_TESTS=OFF
    cmake --build build/release --target tesvine_bench_ipc_shell
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
import harness  # noqa: E402


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    calls = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    byte_runs = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    shell_path = os.path.join(build, "bench", "ipc", "tesvine_bench_ipc_shell")
    display = harness.XDisplay(window_manager=False)
    server = harness.PageServer(root=os.path.join(HERE, "page"))
    shell = None
    try:
        base = server.url(f"?calls={calls}&byteRuns={byte_runs}")
        shell = harness.Shell(display, base, executable=shell_path)
        page = json.loads(server.wait_report("figures", timeout=600))
        if "error" in page:
            sys.exit(f"the bench page failed: {page['error']}")
        host = json.loads(shell.wait_line("figures ")[len("figures "):])
    finally:
        if shell:
            shell.stop()
        server.stop()
        display.stop()

    def line(name, summary):
        print(f"  {name:<36} median {summary['median']:8.3f} ms   p99 {summary['p99']:8.3f} ms   "
              f"mean {summary['mean']:8.3f} ms   ({summary['count']} sequential)")

    print("Round trips timed in the host (gap between consecutive requests):")
    line("trivial call over \"ipc\"", host["ipcCall"])
    line("bare fetch, scheme answered at once", host["bareFetch"])
    line("4 MiB raw answer over \"ipc\"", host["rawAnswer4MiB"])
    print(f"Timed in the page (clock step {page['resolutionMs']:.3f} ms, so only the means are fine):")
    line("trivial call over \"ipc\"", page["ipcCall"])
    line("bare fetch, scheme answered at once", page["bareFetch"])
    raw = page["rawAnswer4MiB"]
    line("4 MiB raw answer over \"ipc\"", raw)
    print(f"4 MiB raw answer throughput: {raw['mibPerSecond']:.1f} MiB/s "
          f"({host['rawAnswer4MiB']['count']} answers)")


if __name__ == "__main__":
    main()
