"""Dialogs of Windows programs under Wine, on the display of the test run: found by their
title, dismissed with Return."""

import pathlib
import re
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "e2e"))
import harness  # noqa: E402


def visible_window(env, title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                            f"^{re.escape(title)}$"],
                           env=env, capture_output=True, text=True).stdout.split()
    return found[0] if found else None


def wait_for_window(env, title, what):
    return harness.wait_until(lambda: visible_window(env, title), timeout=120, what=what)


def dismiss(process, window, env):
    """Return to `window`, a dialog of `process`; waits for the process to end and answers
    its error stream."""
    subprocess.run(["xdotool", "windowactivate", "--sync", window], env=env, check=False)
    # Wine may answer the event sent to the dialog's own window with BadWindow although the
    # key reaches the dialog; how the process ends tells.
    subprocess.run(["xdotool", "key", "--window", window, "Return"], env=env, check=False,
                   capture_output=True)
    try:
        _, stderr = process.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        # Focus may not have reached the dialog yet; Return once more, to the focus.
        subprocess.run(["xdotool", "key", "Return"], env=env, check=True)
        _, stderr = process.communicate(timeout=60)
    return stderr.decode("utf-8", "replace")
