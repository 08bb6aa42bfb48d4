#!/usr/bin/env python3
"""The bridge in the real web view under Xvfb, beside what the same engine does on its own,
in rounds in which the kinds take turns (blocks of 100 round trips, single transfers), so a
shared machine's changing load falls on all of them alike:

- a trivial call as the page's invoke sends it (on Linux a script message answered by a
  reply), the same call posted to the "ipc" scheme by hand, a bare fetch to a scheme answered
  at once, and a bare script message answered by a direct reply (the floor of this engine):
  median and 99th percentile of sequential round trips, timed in the host;
- what takes the trivial call apart: the floor answered with a short text as the reply's
  error message (as the bridge answers) and as its value; the bridge's two event hops through
  a script world of its own around a script message, with fresh events and with one event
  object reused; the call's text handed to the bridge world by hand, without the page's
  invoke; the host's own share of a trivial call and the sending of its reply;
- 10,000 calls in flight at once, of the bridge, of bare fetches and of bare script messages:
  median and 99th percentile of their round trips as the page sees them, and calls per second;
- uploads (page to host) and answers (host to page) of 64 KiB, 1 MiB and 4 MiB through the
  bridge and through a bare scheme handler of the engine, in MiB/s, and answers as a text in a
  direct reply to a script message (a reply carries no ArrayBuffer or typed array whole).

    bench/ipc/run_bench.py <build dir> [calls] [rounds] [MiB per size, 0: round trips only]

BENCH_ONLY=<indices into the page's list of round-trip kinds, comma-separated> runs only
those kinds, for profiling one of them (perf record -p on the shell or its web process).

Build first, as a release build:
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESVINE_BUILD_TESTS=OFF
    cmake --build build/release --target tesvine_bench_ipc_shell
"""

import json
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
import harness  # noqa: E402


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    calls = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    mib = int(sys.argv[4]) if len(sys.argv) > 4 else 40
    # For profiling one kind of round trip on its own (an index into the page's list).
    only = os.environ.get("BENCH_ONLY")
    # Transfer sizes in KiB, comma-separated, for profiling one size on its own.
    sizes = os.environ.get("BENCH_SIZES")
    shell_path = build if build.endswith("shell") else os.path.join(
        build, "bench", "ipc", "tesvine_bench_ipc_shell")
    display = harness.XDisplay(window_manager=False)
    server = harness.PageServer(root=os.path.join(HERE, "page"))
    shell = None
    try:
        base = server.url(f"?calls={calls}&rounds={rounds}&byteMiB={mib}"
                          + (f"&only={only}" if only else "")
                          + (f"&sizes={sizes}" if sizes else ""))
        shell = harness.Shell(display, base, executable=shell_path)
        page = json.loads(server.wait_report("figures", timeout=3600))
        if "error" in page:
            sys.exit(f"the bench page failed: {page['error']}")
        host = json.loads(shell.wait_line("figures ")[len("figures "):])
    finally:
        if shell:
            shell.stop()
        server.stop()
        display.stop()

    print(f"Sequential round trips timed in the host ({calls} a round in blocks of 100, after "
          f"100 warm-up; {rounds} rounds):")
    kinds = [("ipcCall", "trivial call (invoke)"),
             ("schemeCall", "trivial call posted to \"ipc\" by hand"),
             ("bareFetch", "bare fetch, scheme answered at once"),
             ("floor", "bare script message, direct reply"),
             ("floorError", "  the same, short text as error message"),
             ("floorValue", "  the same, short text as reply value"),
             ("hopError", "own world by events (fresh events)"),
             ("hopLean", "own world by events (events reused)"),
             ("handCall", "call text handed to the bridge world"),
             ("directCall", "call text sent by the module's function"),
             ("directNoCall", "  the same, a text that is no call")]
    for key, name in kinds:
        for index, run in enumerate(host.get(key) or []):
            print(f"  {name:<38} round {index + 1}: median {run['median']:7.3f} ms   "
                  f"p99 {run['p99']:7.3f} ms   mean {run['mean']:7.3f} ms")
    if host.get("hostMicros"):
        spent = host["hostMicros"]
        print(f"  host's own share of a trivial call: median {spent['median']:.1f} us, "
              f"p99 {spent['p99']:.1f} us ({spent['count']} calls)")
    if host.get("replyMicros"):
        spent = host["replyMicros"]
        print(f"  of which the sending of the reply: median {spent['median']:.1f} us, "
              f"p99 {spent['p99']:.1f} us")
    if host.get("floorReplyMicros"):
        spent = host["floorReplyMicros"]
        print(f"  the same sending for the bare message's error text: median {spent['median']:.1f} us, "
              f"p99 {spent['p99']:.1f} us")
    if host["preflights"]:
        print("  (the trivial calls were preceded by preflight requests)")

    def ratios(key, other, field):
        pairs = zip(host[key], host[other])
        return [a[field] / b[field] for a, b in pairs]

    print("Ratios within each round (bridge / counterpart), and their median:")
    for other, name in (("bareFetch", "bare fetch"), ("floor", "script message"),
                        ("hopLean", "own world hops")):
        if not host.get(other):
            continue
        for field in ("median", "p99"):
            values = ratios("ipcCall", other, field)
            print(f"  trivial call {field:<6} / {name:<15} "
                  + "  ".join(f"{v:5.2f}" for v in values)
                  + f"   -> {statistics.median(values):5.2f}")

    for other, name in (("schemeCall", "\"ipc\" by hand"),):
        if not host.get(other):
            continue
        for field in ("median", "p99"):
            values = ratios("ipcCall", other, field)
            print(f"  trivial call {field:<6} / {name:<15} "
                  + "  ".join(f"{v:5.2f}" for v in values)
                  + f"   -> {statistics.median(values):5.2f}")

    print("Concurrent calls, timed in the page (ms; the page's clock is coarse):")
    for index, bursts in enumerate(page.get("concurrent", [])):
        for name, burst in bursts.items():
            print(f"  round {index + 1} {name:<7} median {burst['median']:8.1f} ms   "
                  f"p99 {burst['p99']:8.1f} ms   {burst['perSecond']:8.0f} calls/s")
        if "floor" in bursts:
            print(f"  round {index + 1} bridge / floor: calls/s "
                  f"{bursts['bridge']['perSecond'] / bursts['floor']['perSecond']:5.2f}   "
                  f"bridge / fetch: calls/s "
                  f"{bursts['bridge']['perSecond'] / bursts['fetch']['perSecond']:5.2f}")

    if not page["throughput"]:
        return
    print("Throughput in MiB/s per round, and bridge / engine ratio (median of rounds):")
    for label in page["throughput"][0]:
        if not label.endswith(" bridge"):
            continue
        what = label[: -len(" bridge")]
        bridge = [r[label] for r in page["throughput"]]
        engine = [r[what + " engine"] for r in page["throughput"]]
        ratio = statistics.median(b / e for b, e in zip(bridge, engine))
        print(f"  {what:<14} bridge " + " ".join(f"{v:7.1f}" for v in bridge)
              + "   engine " + " ".join(f"{v:7.1f}" for v in engine)
              + f"   ratio {ratio:4.2f}")
        message = [r.get(what + " message") for r in page["throughput"]]
        if all(message):
            ratio = statistics.median(m / e for m, e in zip(message, engine))
            print(f"  {what:<14} script message with reply (text) "
                  + " ".join(f"{v:7.1f}" for v in message) + f"   / engine {ratio:4.2f}")


if __name__ == "__main__":
    main()
