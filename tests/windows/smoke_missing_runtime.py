#!/usr/bin/env python3
"""Starts the shipped executable under Wine on the display of the test run. No web engine runtime is
there, so start-up must show the missing-runtime dialog (title "Error"); Return dismisses it
and the process ends with 101, having said why on its error stream.

    smoke_missing_runtime.py <tools/wine-run> <wine-prefix> <tesvine.exe>
"""

import os
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "e2e"))
import harness  # noqa: E402

EXPECTED_ERROR = ("Failed to setup app: runtime error: Could not find the webview runtime, "
                  "make sure it is installed")


def main():
    wine_run, prefix, executable = sys.argv[1:4]
    if not os.environ.get("DISPLAY"):
        print("needs a display with a window manager (tests/e2e/run_on_display.py)",
              file=sys.stderr)
        return 1
    process = None
    try:
        env = dict(os.environ)
        process = subprocess.Popen([wine_run, prefix, executable], env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)

        def dialog():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Error$"],
                                   env=env, capture_output=True, text=True).stdout.split()
            return found[0] if found else None

        window = harness.wait_until(dialog, timeout=120, what="the missing-runtime dialog")
        title = subprocess.run(["xdotool", "getwindowname", window], env=env,
                               capture_output=True, text=True, check=True).stdout.strip()
        assert title == "Error", f"dialog title {title!r}"
        assert process.poll() is None, "the process ended before the dialog was dismissed"

        subprocess.run(["xdotool", "windowactivate", "--sync", window], env=env, check=False)
        # Wine may answer the event sent to the dialog's own window with BadWindow although
        # the key reaches the dialog; whether it did shows in how the process ends.
        subprocess.run(["xdotool", "key", "--window", window, "Return"], env=env, check=False,
                       capture_output=True)
        try:
            _, stderr = process.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            # Focus may not have reached the dialog yet; Return once more, to the focus.
            subprocess.run(["xdotool", "key", "Return"], env=env, check=True)
            _, stderr = process.communicate(timeout=60)
        text = stderr.decode("utf-8", "replace")
        assert process.returncode == 101, f"exit code {process.returncode}, stderr: {text}"
        assert EXPECTED_ERROR in text, f"stderr: {text}"
        print("dialog shown, dismissed with Return, exit code 101")
        return 0
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()


if __name__ == "__main__":
    sys.exit(main())
