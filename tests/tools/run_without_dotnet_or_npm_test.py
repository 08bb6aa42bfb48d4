#!/usr/bin/env python3
"""tools/run on a machine with neither .NET nor Node.js: it builds the development flavour,
starts it on the demo page under a virtual display of its own and leaves a screenshot.

    run_without_dotnet_or_npm_test.py <build folder for tools/run>

The machine state is made here: a PATH in which dotnet, node, npm and npx do not exist, and
an empty NuGet package folder (a machine on which the WebView2 SDK was never restored).
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
HIDDEN = {"dotnet", "node", "nodejs", "npm", "npx", "corepack"}


def path_without(folder, hidden):
    """A folder of links to every program on PATH except the hidden ones, first one wins."""
    seen = set()
    for entry in os.environ.get("PATH", "").split(os.pathsep):
        directory = pathlib.Path(entry)
        if not directory.is_dir():
            continue
        for program in directory.iterdir():
            if program.name in hidden or program.name in seen:
                continue
            if program.is_file() and os.access(program, os.X_OK):
                seen.add(program.name)
                (folder / program.name).symlink_to(program)
    return str(folder)


class RunWithoutDotnetOrNpmTest(unittest.TestCase):
    build_dir = None

    def test_run_starts_the_shell_and_leaves_its_screenshot(self):
        with tempfile.TemporaryDirectory(prefix="tesvine-run-test-") as scratch:
            scratch = pathlib.Path(scratch)
            (scratch / "nuget").mkdir()
            # Beside the build folder, at the same place each time: the build's cache holds the
            # paths it found its compiler and ninja at, which are links in here.
            programs = pathlib.Path(f"{self.build_dir}-programs")
            shutil.rmtree(programs, ignore_errors=True)
            programs.mkdir(parents=True)
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
            env["PATH"] = path_without(programs, HIDDEN)
            for program in sorted(HIDDEN):
                self.assertIsNone(shutil.which(program, path=env["PATH"]),
                                  f"{program} is still reachable")
            self.assertIsNotNone(shutil.which("cmake", path=env["PATH"]))
            env["NUGET_PACKAGES"] = str(scratch / "nuget")
            env["TESVINE_RUN_BUILD_DIR"] = self.build_dir
            screenshot = scratch / "screenshot.png"
            env["TESVINE_RUN_SCREENSHOT"] = str(screenshot)
            env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", str(min(8, os.cpu_count() or 1)))

            done = subprocess.run([str(ROOT / "tools" / "run")], cwd=ROOT, env=env,
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                  timeout=1700)
            report = f"stdout:\n{done.stdout}\nstderr:\n{done.stderr}"
            # How long each step took, for whoever reads the test's output.
            print("\n".join(line for line in done.stderr.splitlines() if line.startswith("run: ")))
            self.assertEqual(done.returncode, 0, report)
            self.assertIn(f"Screenshot of the running shell: {screenshot}", done.stdout, report)
            self.assertIn("run: the demo page loaded", done.stderr, report)
            self.assertNotIn("install-deps: installing", done.stderr, report)

            described = subprocess.run(["identify", "-format", "%m %w %h %k", str(screenshot)],
                                       capture_output=True, text=True, check=True).stdout.split()
            kind, width, height, colours = described[0], int(described[1]), int(
                described[2]), int(described[3])
            self.assertEqual((kind, width, height), ("PNG", 1920, 1080))
            # The desktop alone is one colour; the window and its painted page are many more.
            self.assertGreater(colours, 64)


if __name__ == "__main__":
    RunWithoutDotnetOrNpmTest.build_dir = sys.argv.pop(1)
    unittest.main()
