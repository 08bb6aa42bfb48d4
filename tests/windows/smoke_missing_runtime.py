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

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from wine_dialogs import dismiss, wait_for_window  # noqa: E402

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

        window = wait_for_window(env, "Error", "the missing-runtime dialog")
        title = subprocess.run(["xdotool", "getwindowname", window], env=env,
                               capture_output=True, text=True, check=True).stdout.strip()
        assert title == "Error", f"dialog title {title!r}"
        assert process.poll() is None, "the process ended before the dialog was dismissed"

        text = dismiss(process, window, env)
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
