#!/usr/bin/env python3
"""The Windows installer under Wine, in a fresh prefix, on the display of the test run:

- run silently, it puts the program and the loader into the user's programs folder, a
  Start-menu shortcut to the program and the uninstall entry into the user's registry;
- the program started from the shortcut's target shows the missing-runtime dialog (Wine
  has no WebView2 runtime) and, while it runs, the installer and the uninstaller refuse (the
  installer run with its pages says so before any page); dismissed, it ends with 101;
- the silent uninstaller removes the program, the shortcut and the entry, and keeps the
  user's profile folder.

Prints the installer's size and the installed size.

    check_installer.py <tools/wine-run> <package build folder> <prefix folder>
"""

import os
import pathlib
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from wine_dialogs import dismiss, wait_for_window  # noqa: E402

PRODUCT = "Tesvine"
APP_ID = "com.tesvine.app"
UNINSTALL_KEY = rf"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{APP_ID}"
INSTALLED = {"tesvine.exe", "WebView2Loader.dll", "uninstall.exe"}
# What makensis leaves when the script quits from its start-up check.
REFUSED = 2
# The installer's window on each page, and its message boxes.
SETUP = f"{PRODUCT} Setup"
EXPECTED_ERROR = ("Failed to setup app: runtime error: Could not find the webview runtime, "
                  "make sure it is installed")


class Prefix:
    def __init__(self, wine_run, folder):
        self.wine_run, self.folder = wine_run, pathlib.Path(folder)
        shutil.rmtree(self.folder, ignore_errors=True)
        pathlib.Path(f"{self.folder}.lock").unlink(missing_ok=True)
        self.env = dict(os.environ, WINEPREFIX=str(self.folder), WINEDEBUG="-all")

    def run(self, *args, timeout=120):
        return subprocess.run([self.wine_run, str(self.folder), *map(str, args)], env=self.env,
                              capture_output=True, text=True, timeout=timeout).returncode

    def start(self, *args):
        return subprocess.Popen([self.wine_run, str(self.folder), *map(str, args)], env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def settle(self):
        """Waits until every process of the prefix and its server have ended, so the
        registry is on disk."""
        subprocess.run(["wineserver", "-w"], env=self.env, check=True, timeout=120)

    def user(self):
        users = [p for p in (self.folder / "drive_c/users").iterdir() if p.name != "Public"]
        assert len(users) == 1, f"users in the prefix: {users}"
        return users[0]

    def windows_path(self, path):
        return "C:\\" + str(pathlib.Path(path).relative_to(self.folder / "drive_c")).replace(
            "/", "\\")

    def unix_path(self, windows_path):
        assert windows_path[:3].upper() == "C:\\", windows_path
        return self.folder / "drive_c" / windows_path[3:].replace("\\", "/")

    def uninstall_entry(self):
        """The values of the uninstall entry in the prefix's user registry, or None."""
        text = (self.folder / "user.reg").read_text(encoding="utf-8", errors="replace")
        values, inside = None, False
        for line in text.splitlines():
            if line.startswith("["):
                inside = line[1:].split("]")[0] == UNINSTALL_KEY
                if inside:
                    values = {}
            elif inside and line.startswith('"'):
                name, _, value = line.partition("=")
                values[name.strip('"')] = read_value(value)
        return values


def read_value(text):
    if text.startswith("dword:"):
        return int(text[6:], 16)
    assert text.startswith('"') and text.endswith('"'), text
    return text[1:-1].replace('\\"', '"').replace("\\\\", "\\")


def shortcut_target(path):
    """The local path a shell link points at (its LinkInfo's local base path)."""
    data = path.read_bytes()
    assert data[:4] == b"L\0\0\0", f"{path} is not a shell link"
    flags = struct.unpack_from("<I", data, 0x14)[0]
    offset = 0x4C
    if flags & 1:  # an item ID list comes first
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    assert flags & 2, f"{path} has no link information"
    base_offset = struct.unpack_from("<I", data, offset + 16)[0]
    start = offset + base_offset
    return data[start:data.index(b"\0", start)].decode("mbcs" if os.name == "nt" else "latin-1")


def press_return(env, window):
    """Return to a window of the installer: its default button."""
    subprocess.run(["xdotool", "windowactivate", "--sync", window], env=env, check=False,
                   capture_output=True)
    subprocess.run(["xdotool", "key", "Return"], env=env, check=True)


def main():
    wine_run, build, prefix_folder = sys.argv[1:4]
    prefix = Prefix(wine_run, prefix_folder)
    try:
        return check_installer(prefix, pathlib.Path(build))
    finally:
        # Whatever a failed check left running in the test's own prefix.
        subprocess.run(["wineserver", "-k"], env=prefix.env, check=False)


def check_installer(prefix, build):
    if not os.environ.get("DISPLAY"):
        print("needs a display with a window manager (tests/e2e/run_on_display.py)",
              file=sys.stderr)
        return 1
    installers = sorted(build.glob("tesvine_*_x64-setup.exe"))
    assert len(installers) == 1, f"installers in {build}: {installers} (tools/package-windows)"
    installer = installers[0]
    version = installer.name[len("tesvine_"):-len("_x64-setup.exe")]
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)
        return condition

    # Installed silently: the files, the shortcut and the entry.
    assert prefix.run(installer, "/S") == 0, "the silent installation failed"
    prefix.settle()
    user = prefix.user()
    local = user / "AppData/Local"
    folder = local / "Programs" / PRODUCT
    shortcut = user / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs" / f"{PRODUCT}.lnk"
    installed = {p.name for p in folder.iterdir()} if folder.is_dir() else set()
    check(installed == INSTALLED, f"installed files {sorted(installed)}")
    for name in ("tesvine.exe", "WebView2Loader.dll"):
        check((folder / name).is_file()
              and (folder / name).read_bytes() == (build / "src" / name).read_bytes(),
              f"{name} is not the built file")
    installed_size = sum(p.stat().st_size for p in folder.iterdir())

    program = prefix.windows_path(folder / "tesvine.exe")
    target = shortcut_target(shortcut) if check(shortcut.is_file(), "no Start-menu shortcut") \
        else ""
    check(target.lower() == program.lower(), f"the shortcut points at {target!r}")

    entry = prefix.uninstall_entry() or {}
    uninstaller = prefix.windows_path(folder / "uninstall.exe")
    expected = {
        "DisplayName": PRODUCT,
        "DisplayVersion": version,
        "DisplayIcon": f"{program},0",
        "UninstallString": f'"{uninstaller}"',
        "QuietUninstallString": f'"{uninstaller}" /S',
    }
    for name, value in expected.items():
        check(entry.get(name) == value, f"uninstall entry {name}: {entry.get(name)!r}")
    check(bool(entry.get("Publisher")), "uninstall entry without a publisher")
    check(entry.get("EstimatedSize") in (installed_size // 1024, installed_size // 1024 + 1),
          f"estimated size {entry.get('EstimatedSize')} KiB, installed {installed_size} bytes")

    # Started from the shortcut's target: the missing-runtime dialog. While it is up, the
    # program runs, and neither the installer nor the uninstaller goes on.
    before = (folder / "tesvine.exe").stat().st_mtime_ns
    process = prefix.start(prefix.unix_path(target or program))
    try:
        window = wait_for_window(prefix.env, "Error", "the missing-runtime dialog")
        check(process.poll() is None, "the program ended before its dialog was dismissed")
        check(prefix.run(installer, "/S") == REFUSED, "the installer did not refuse")
        # With its pages, it says why before any page.
        setup = prefix.start(installer)
        press_return(prefix.env, wait_for_window(prefix.env, SETUP, "the refusal's message"))
        setup.communicate(timeout=60)
        check(setup.returncode == REFUSED, f"the refusing installer ended with {setup.returncode}")
        check(prefix.run(folder / "uninstall.exe", "/S", f"_?={prefix.windows_path(folder)}")
              == REFUSED, "the uninstaller did not refuse")
        check({p.name for p in folder.iterdir()} == INSTALLED
              and (folder / "tesvine.exe").stat().st_mtime_ns == before,
              "the installation changed while the program ran")
        stderr = dismiss(process, window, prefix.env)
        check(process.returncode == 101, f"the program ended with {process.returncode}")
        check(EXPECTED_ERROR in stderr, f"the program's error stream: {stderr}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()

    # Uninstalled silently: all gone but the profile folder, which is the user's data.
    profile = local / APP_ID
    profile.mkdir(exist_ok=True)
    (profile / "kept.txt").write_text("the user's data\n")
    # The uninstaller runs from a copy of itself, which the prefix's end waits for.
    check(prefix.run(folder / "uninstall.exe", "/S") == 0, "the silent uninstall failed")
    prefix.settle()
    check(not folder.exists(), f"{folder} is still there")
    check(not shortcut.exists(), "the shortcut is still there")
    check(prefix.uninstall_entry() is None, "the uninstall entry is still there")
    check((profile / "kept.txt").is_file(), "the profile folder went")

    print(f"installer {installer.name}: {installer.stat().st_size} bytes")
    print(f"installed: {installed_size} bytes ({entry.get('EstimatedSize')} KiB in the entry)")
    for failure in failures:
        print("FAIL:", failure)
    print(f"installer: {len(failures)} problems" if failures else
          "installer: installed, refused while running, program showed its dialog, uninstalled")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
