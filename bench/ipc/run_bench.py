#!/usr/bin/env python3
"""Where the bridge stands against the floor, from one run of the shell in the real web view
under Xvfb. The kinds take turns in rounds (sequential round trips in blocks of 100, single
transfers), so a shared machine's changing load falls on all of them alike, and each ratio
is the median of the ratios within the rounds:

- the floor: a 16-byte ping-pong over a Unix socketpair between two processes, GLib main
  loops at both ends, the ends pinned to two different processors and unpinned;
- the trivial call (the page's invoke of a command that answers null at once) against the
  floor, and against a bare script message and a bare scheme fetch of the engine; `emit` to
  the page's own listener against the trivial call (round trips timed in the host, where
  they arrive, median and 99th percentile);
- byte answers (host to page) and uploads (page to host) of 64 KiB to 16 MiB against the
  engine's own scheme handler moving the same bytes, and against memcpy into fresh pages;
- 10,000 calls in flight at once, 10,000 emits from the page and from the host, and a
  10,000-message channel stream, each from the first request to the last delivery;
- `image new` with 1 Mi and 4 Mi byte values as a JSON array of numbers, beside the page's
  own JSON.stringify of that payload.

A measurement whose path the shell does not have prints "n/a", and the reason follows the
table.

    bench/ipc/run_bench.py [build dir] [--rounds N] [--calls N] [--mib N] [--only PARTS] [--json FILE]

Build first, as a release build:
    cmake --preset release -B build/release
    cmake --build build/release --target tesvine_bench_ipc_shell
"""

import argparse
import json
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
import harness  # noqa: E402

NA = "n/a"


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def ratios(mine, theirs):
    """The median of the per-round ratios of two series of the same rounds."""
    return median([a / b if a is not None and b else None for a, b in zip(mine, theirs)])


class Figures:
    def __init__(self, host, page, rounds):
        self.host = host
        self.page = page
        self.rounds = rounds

    def timed(self, kind, field="median"):
        """A host-timed kind's figure per round, in microseconds."""
        per_round = self.host.get(kind) or {}
        return [(per_round.get(str(r)) or {}).get(field) for r in range(1, self.rounds + 1)]

    def paged(self, *path):
        """A page-timed figure per round."""
        out = []
        for r in range(self.rounds):
            value = self.page["rounds"][r] if r < len(self.page.get("rounds", [])) else None
            for key in path:
                value = value.get(key) if isinstance(value, dict) else None
            out.append(value)
        return out


def number(value, unit):
    if value is None:
        return NA
    if unit == "us":
        return f"{value:,.1f} µs"
    if unit == "ms":
        return f"{value:,.0f} ms"
    if unit == "MiB/s":
        return f"{value:,.0f} MiB/s"
    return f"{value:,.0f}/s"


def ratio_text(value, p99=None):
    if value is None:
        return NA
    text = f"{value:.2f}×"
    if p99 is not None:
        text += f" (p99 {p99:.2f}×)"
    return text


def table(figures, many):
    rows = []  # (what, shell, counterpart, counterpart figure, ratio)

    def latency(kind):
        med, p99 = median(figures.timed(kind)), median(figures.timed(kind, "p99"))
        return NA if med is None else f"{number(med, 'us')} (p99 {p99:,.1f})"

    rows.append(("socketpair floor, ends on two cores", latency("floor pinned"), "", "", ""))
    rows.append(("socketpair floor, unpinned", latency("floor unpinned"), "", "", ""))
    call, call99 = figures.timed("call"), figures.timed("call", "p99")
    first = True
    for kind, name in (("floor pinned", "floor, two cores"), ("floor unpinned", "floor, unpinned"),
                       ("message", "engine script message"), ("fetch", "engine scheme fetch")):
        theirs, theirs99 = figures.timed(kind), figures.timed(kind, "p99")
        rows.append(("trivial call" if first else "", latency("call") if first else "", name,
                     number(median(theirs), "us"),
                     ratio_text(ratios(call, theirs), ratios(call99, theirs99))))
        first = False
    emit, emit99 = figures.timed("emit"), figures.timed("emit", "p99")
    rows.append(("emit → own listener", latency("emit"), "trivial call",
                 number(median(call), "us"), ratio_text(ratios(emit, call), ratios(emit99, call99))))

    sizes = []
    for round_ in figures.page.get("rounds", []):
        for label in round_.get("throughput", {}):
            size = label.split(" ")[1]
            if label.startswith("answer ") and size not in sizes:
                sizes.append(size)
    for direction, name in (("answer", "byte answer"), ("upload", "upload")):
        for size in sizes:
            mine = figures.paged("throughput", f"{direction} {size} bridge")
            engine = figures.paged("throughput", f"{direction} {size} engine")
            copy = figures.paged("throughput", f"memcpy {size}")
            what = f"{name} {size.replace('KiB', ' KiB').replace('MiB', ' MiB')}"
            rows.append((what, number(median(mine), "MiB/s"), "engine scheme handler",
                         number(median(engine), "MiB/s"), ratio_text(ratios(mine, engine))))
            rows.append(("", "", "memcpy into fresh pages", number(median(copy), "MiB/s"),
                         ratio_text(ratios(mine, copy))))

    at_once = figures.paged("concurrent", "bridge")
    rows.append((f"{many:,} calls at once", number(median(at_once), "/s"), "engine scheme fetches",
                 number(median(figures.paged("concurrent", "fetch")), "/s"),
                 ratio_text(ratios(at_once, figures.paged("concurrent", "fetch")))))
    rows.append(("", "", "engine script messages",
                 number(median(figures.paged("concurrent", "message")), "/s"),
                 ratio_text(ratios(at_once, figures.paged("concurrent", "message")))))
    for key, what in (("emits from the page", f"{many:,} emits from the page"),
                      ("emits from the host", f"{many:,} emits from the host"),
                      ("channel stream", f"channel stream of {many:,} messages")):
        mine = figures.paged("streams", key, "perSecond")
        rows.append((what, number(median(mine), "/s"), f"{many:,} calls at once",
                     number(median(at_once), "/s"), ratio_text(ratios(mine, at_once))))

    image_sizes = []
    for round_ in figures.page.get("rounds", []):
        for label in round_.get("images", {}):
            if label.startswith("image ") and label[6:] not in image_sizes:
                image_sizes.append(label[6:])
    for size in image_sizes:
        mine = figures.paged("images", f"image {size}")
        stringify = figures.paged("images", f"stringify {size}")
        rows.append((f"image new, {size.replace('Mi', ' Mi')} values", number(median(mine), "ms"),
                     "page's JSON.stringify", number(median(stringify), "ms"),
                     ratio_text(ratios(mine, stringify))))
    return rows


def print_table(rows, rounds):
    header = ("", "figure", "counterpart", "", f"ratio, median of {rounds} rounds")
    widths = [max(len(row[i]) for row in rows + [header]) for i in range(5)]
    line = lambda row: "  ".join(cell.ljust(widths[i]) for i, cell in enumerate(row)).rstrip()
    print(line(header))
    print("  ".join("-" * w for w in widths))
    for row in rows:
        print(line(row))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default="build/release")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--calls", type=int, default=1000,
                        help="sequential round trips per kind and round (a multiple of 100)")
    parser.add_argument("--mib", type=int, default=32, help="MiB moved per size, kind and round")
    parser.add_argument("--floor-trips", type=int, default=200,
                        help="socketpair round trips in each block of the floor")
    parser.add_argument("--events", type=int, default=10000)
    parser.add_argument("--sizes", help="transfer sizes in KiB, comma-separated")
    parser.add_argument("--image-mi", default="1,4", help="image sizes in Mi byte values")
    parser.add_argument("--only", help="the parts of a round to run, comma-separated, of "
                        "sequential, throughput, concurrent, streams, images (all by default)")
    parser.add_argument("--json", help="also write the raw figures of the run to this file")
    args = parser.parse_args()

    shell_path = args.build if args.build.endswith("shell") else os.path.join(
        args.build, "bench", "ipc", "tesvine_bench_ipc_shell")
    query = (f"?calls={args.calls}&rounds={args.rounds}&byteMiB={args.mib}"
             f"&events={args.events}&imageMi={args.image_mi}&floorTrips={args.floor_trips}"
             + (f"&sizes={args.sizes}" if args.sizes else "")
             + (f"&only={args.only}" if args.only else ""))
    started = time.monotonic()
    display = harness.XDisplay(window_manager=False)
    server = harness.PageServer(root=os.path.join(HERE, "page"))
    shell = None
    try:
        shell = harness.Shell(display, server.url(query), executable=shell_path)
        page = json.loads(server.wait_report("figures", timeout=900))
        if "error" in page:
            sys.exit(f"the bench page failed: {page['error']} {page.get('errors', '')}")
        host = json.loads(shell.wait_line("figures ")[len("figures "):])
    finally:
        if shell:
            shell.stop()
        server.stop()
        display.stop()

    figures = Figures(host, page, args.rounds)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"host": host, "page": page}, f, indent=1)
    print(f"{args.rounds} rounds; per round {args.calls} sequential round trips of each kind in "
          f"blocks of 100 (the floor: {args.floor_trips} a block), {args.mib} MiB per transfer "
          f"size and kind; {shell_path}")
    print_table(table(figures, args.events), args.rounds)
    print(f"round trips timed in the host; the rest in the page, whose clock steps by "
          f"{page.get('clockStep', float('nan')):g} ms; an image new slower than 2 s is measured "
          f"in the first 3 rounds only")
    for key, what in (("emits from the page", "emits from the page"),
                      ("emits from the host", "emits from the host"),
                      ("channel stream", "channel messages")):
        late = [v for v in figures.paged("streams", key, "outOfOrder") if v]
        if late:
            print(f"note: {what} reached the page out of order ({max(late)} in a round)")
    for what, why in sorted(page.get("errors", {}).items()):
        print(f"n/a {what}: {why}")
    print(f"(the run took {time.monotonic() - started:.0f} s)")


if __name__ == "__main__":
    main()
