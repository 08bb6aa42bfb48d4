"""Runs one command on a fresh virtual display with openbox, and exits with its code.

    python3 run_on_display.py <program> [arguments...]

GSettings uses its in-memory backend there, so a program may change desktop preferences
without touching the user's.
"""

import subprocess
import sys

import harness


def main():
    display = harness.XDisplay()
    try:
        env = dict(display.env, NO_AT_BRIDGE="1", GTK_A11Y="none", GSETTINGS_BACKEND="memory")
        return subprocess.run(sys.argv[1:], env=env).returncode
    finally:
        display.stop()


if __name__ == "__main__":
    sys.exit(main())
