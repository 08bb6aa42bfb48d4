"""Runs one command on a fresh virtual display with openbox, and exits with its code.

    python3 run_on_display.py <program> [arguments...]

GSettings uses its in-memory backend there, so a program may change desktop preferences
without touching the user's.
"""

import shutil
import subprocess
import sys
import tempfile

import harness


def main():
    display = harness.XDisplay()
    folder = tempfile.mkdtemp(prefix="tesvine-display-")
    bus = None
    try:
        bus = harness.SessionBus(folder)
        env = dict(display.env, NO_AT_BRIDGE="1", GTK_A11Y="none", GSETTINGS_BACKEND="memory",
                   DBUS_SESSION_BUS_ADDRESS=bus.address)
        return subprocess.run(sys.argv[1:], env=env).returncode
    finally:
        if bus:
            bus.stop()
        display.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
