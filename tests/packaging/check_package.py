#!/usr/bin/env python3
"""Installs the Debian package into a scratch root with dpkg and checks that every file is
in place: the executable, the desktop entry, the AppStream metadata, the icons at each size
the artwork has, and Debian's documentation files; and that the dependencies hold the
sandbox's helpers and what dpkg-shlibdeps filled in. Prints the package's file list and size.

    check_package.py build/release/tesvine_0.2.0_amd64.deb icons/
"""

import pathlib
import stat
import struct
import subprocess
import sys
import tempfile

APP_ID = "com.tesvine.app"
# Artwork file (tools/make-icons) -> the hicolor size it is installed under.
ICONS = {"32x32.png": 32, "128x128.png": 128, "128x128@2x.png": 256}
LIBRARIES = ("libwebkit2gtk-4.1-0", "libgtk-3-0", "libc6", "libstdc++6")
# What the engine's web-process sandbox runs.
SANDBOX_HELPERS = ("bubblewrap", "xdg-dbus-proxy")


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    return struct.unpack(">II", data[16:24])


def expected_files():
    files = {
        "/usr/bin/tesvine": 0o755,
        # Where the shell looks for its web-process module, relative to its own folder.
        "/usr/lib/tesvine/web-process/tesvine-web-process.so": 0o644,
        f"/usr/share/applications/{APP_ID}.desktop": 0o644,
        f"/usr/share/metainfo/{APP_ID}.metainfo.xml": 0o644,
        "/usr/share/doc/tesvine/copyright": 0o644,
        "/usr/share/doc/tesvine/changelog.gz": 0o644,
    }
    for size in ICONS.values():
        files[f"/usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"] = 0o644
    return files


def install(deb, root):
    admin = root / "var/lib/dpkg"
    (admin / "info").mkdir(parents=True)
    (admin / "updates").mkdir()
    (admin / "status").touch()
    # The scratch root has no libraries, so the dependencies cannot be met there.
    run("dpkg", f"--root={root}", "--force-depends", "--force-not-root",
        "--log=/dev/null", "--install", str(deb))
    return [line for line in run("dpkg", f"--root={root}", "--listfiles", "tesvine").splitlines()
            if line and not (root / line.lstrip("/")).is_dir()]


def main():
    deb = pathlib.Path(sys.argv[1])
    icons = pathlib.Path(sys.argv[2])
    failures = []

    print(run("dpkg-deb", "--contents", str(deb)), end="")
    print(f"package size: {deb.stat().st_size} bytes")

    fields = {name: run("dpkg-deb", "--field", str(deb), name).strip()
              for name in ("Package", "Version", "Architecture", "Depends")}
    print("Depends:", fields["Depends"])
    if fields["Package"] != "tesvine" or fields["Architecture"] != "amd64":
        failures.append(f"package fields: {fields}")
    if deb.name != f"tesvine_{fields['Version']}_amd64.deb":
        failures.append(f"file name {deb.name} does not match version {fields['Version']}")
    depends = {d.split()[0] for d in fields["Depends"].split(", ")}
    for package in LIBRARIES + SANDBOX_HELPERS:
        if package not in depends:
            failures.append(f"no dependency on {package}")

    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch)
        installed = install(deb, root)
        expected = expected_files()
        if sorted(installed) != sorted(expected):
            failures.append(f"installed files {sorted(installed)} != {sorted(expected)}")
        for path, mode in expected.items():
            file = root / path.lstrip("/")
            if not file.is_file():
                continue
            actual = stat.S_IMODE(file.stat().st_mode)
            if actual != mode:
                failures.append(f"{path} has mode {actual:o}, not {mode:o}")
        binary = (root / "usr/bin/tesvine").read_bytes()
        if binary[:4] != b"\x7fELF":
            failures.append("/usr/bin/tesvine is not an ELF executable")
        if ".debug_info" in run("readelf", "-S", str(root / "usr/bin/tesvine")):
            failures.append("/usr/bin/tesvine is not stripped")
        for name, size in ICONS.items():
            file = root / f"usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"
            if not file.is_file():
                continue
            data = file.read_bytes()
            if data != (icons / name).read_bytes():
                failures.append(f"{file.name} at {size} is not the artwork's {name}")
            elif png_size(data) != (size, size):
                failures.append(f"icon under {size}x{size} is {png_size(data)}")
        desktop = (root / f"usr/share/applications/{APP_ID}.desktop").read_text()
        if "Exec=tesvine\n" not in desktop or f"Icon={APP_ID}\n" not in desktop:
            failures.append("the desktop entry does not start /usr/bin/tesvine with its icon")
        metainfo = (root / f"usr/share/metainfo/{APP_ID}.metainfo.xml").read_text()
        if f'<release version="{fields["Version"]}"' not in metainfo:
            failures.append("the AppStream metadata does not name this version")

    for failure in failures:
        print("FAIL:", failure)
    print(f"package contents: {len(failures)} problems" if failures
          else "package contents: every file in place")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
