#!/usr/bin/env python3
"""Start-up time and memory of the shell next to a minimal WebKitGTK window.

Both programs load the demo page (examples/hosted-app) from a local server under Xvfb with
openbox. For each run it prints the time from process start to the page's `load` event (the
server notices a request that a script added to the page makes on load), and, once the
page has loaded and settled, VmRSS and VmHWM summed over the program and its WebKit child
processes.

The shell loads the page from its development server here (the built-in origin must be an
https one), so build the development flavour, optimised, with that server pointing here:

    cmake -S . -B build/bench-startup -G Ninja -DCMAKE_BUILD_TYPE=Release \\
        -DTESVINE_BUILD_TESTS=OFF -DTESVINE_DEVELOPMENT=ON \\
        -DTESVINE_DEV_SERVER_URL=http://127.0.0.1:3099/
    cmake --build build/bench-startup --target tesvine minimal_webkit_window
    bench/startup/startup_memory.py --shell build/bench-startup/src/tesvine \\
        --minimal build/bench-startup/bench/startup/minimal_webkit_window --port 3099
"""

import argparse
import functools
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402  (the display helper of the end-to-end tests)

DEMO = os.path.join(ROOT, "examples", "hosted-app")
LOADED = "/__bench/loaded"
PROBE = (f"<script>addEventListener('load', () => fetch('{LOADED}', "
         "{method: 'POST'}));</script>").encode()
SETTLE_SECONDS = 3.0


class Server:
    """Serves the demo, with the load probe added to its first page."""

    def __init__(self, port):
        self.loaded = threading.Event()
        self.loaded_at = None
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                if self.path.split("?")[0] in ("/", "/index.html"):
                    with open(os.path.join(DEMO, "index.html"), "rb") as f:
                        page = f.read().replace(b"<head>", b"<head>" + PROBE, 1)
                    self.send_response(200)
                    self.send_header("Content-Type", "text/html; charset=utf-8")
                    self.send_header("Content-Length", str(len(page)))
                    self.send_header("Cache-Control", "no-store")
                    self.end_headers()
                    self.wfile.write(page)
                else:
                    super().do_GET()

            def do_POST(self):
                if self.path.split("?")[0] == LOADED and not server.loaded.is_set():
                    server.loaded_at = time.monotonic()
                    server.loaded.set()
                length = int(self.headers.get("Content-Length") or 0)
                self.rfile.read(length)
                self.send_response(204)
                self.end_headers()

        handler = functools.partial(Handler, directory=DEMO)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.url = f"http://127.0.0.1:{port}/"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def reset(self):
        self.loaded.clear()
        self.loaded_at = None

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            continue
    found, todo = [], [pid]
    while todo:
        current = todo.pop()
        found.append(current)
        todo.extend(children.get(current, []))
    return found


def memory_kib(pid):
    """(VmRSS, VmHWM) summed over pid and its descendants, and VmRSS by process name."""
    rss = hwm = 0
    names = {}
    for process in descendants(pid):
        try:
            with open(f"/proc/{process}/status") as f:
                status = dict(line.split(":", 1) for line in f if ":" in line)
        except OSError:
            continue
        own = int(status.get("VmRSS", "0 kB").split()[0])
        name = status.get("Name", "?").strip()
        names[name] = names.get(name, 0) + own
        rss += own
        hwm += int(status.get("VmHWM", "0 kB").split()[0])
    return rss, hwm, names


def measure(command, display, server, env):
    server.reset()
    started = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        if not server.loaded.wait(60):
            raise RuntimeError(f"{command[0]} did not load the page")
        seconds = server.loaded_at - started
        time.sleep(SETTLE_SECONDS)
        rss, hwm, names = memory_kib(process.pid)
        return seconds, rss, hwm, names
    finally:
        os.killpg(process.pid, 15)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, 9)
            process.wait()


def main():
    parser = argparse.ArgumentParser(description="start-up time and memory of the shell")
    parser.add_argument("--shell", required=True)
    parser.add_argument("--minimal", required=True)
    parser.add_argument("--port", type=int, default=3099)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    display = harness.XDisplay()
    server = Server(args.port)
    home = tempfile.mkdtemp(prefix="tesvine-bench-")
    bus = harness.SessionBus(home)
    try:
        env = dict(display.env, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), NO_AT_BRIDGE="1",
                   DBUS_SESSION_BUS_ADDRESS=bus.address)
        programs = [("tesvine", [args.shell]),
                    ("minimal WebKitGTK window", [args.minimal, server.url])]
        print(f"{args.runs} runs each; memory {SETTLE_SECONDS:.0f} s after the page's load event")
        # Alternate the programs, so a busy moment of the machine hits both alike.
        results = {name: [] for name, _ in programs}
        for _ in range(args.runs):
            for name, command in programs:
                results[name].append(measure(command, display, server, env))
        for name, _ in programs:
            runs = results[name]
            times = [r[0] * 1000 for r in runs]
            rss = [r[1] / 1024 for r in runs]
            hwm = [r[2] / 1024 for r in runs]
            last = ", ".join(f"{process} {kib / 1024:.0f}" for process, kib in runs[-1][3].items())
            print(f"\n{name}: processes (VmRSS in MiB, last run) {last}")
            print(f"  start to load   median {statistics.median(times):7.0f} ms"
                  f"   (min {min(times):.0f}, max {max(times):.0f})")
            print(f"  VmRSS summed    median {statistics.median(rss):7.1f} MiB")
            print(f"  VmHWM summed    median {statistics.median(hwm):7.1f} MiB")
        # The runs took turns, so each run of the shell has its own run of the baseline.
        shell, baseline = (results[name] for name, _ in programs)
        print(f"\n{programs[0][0]} / {programs[1][0]}, median of the {args.runs} pairs of runs:")
        for index, what in ((0, "start to load"), (1, "VmRSS summed"), (2, "VmHWM summed")):
            ratio = statistics.median(a[index] / b[index] for a, b in zip(shell, baseline))
            print(f"  {what:<15} {ratio:5.2f}×")
    finally:
        bus.stop()
        server.stop()
        display.stop()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
