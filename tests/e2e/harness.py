"""End-to-end harness: a virtual X display with a window manager, a page server on
127.0.0.1 that test pages report back to, and the shell under test.

Typical use:

    class MyTest(harness.ShellTestCase):
        def test_something(self):
            shell = self.start_shell("my-page")        # serves pages/my-page/ as the app
            value = self.server.wait_report("ready")   # the page called report('ready', ...)
            window = shell.wait_window()
            ...

Pages report with `fetch('/report/<name>', {method: 'POST', body: text})` (see
pages/report.js). Every wait has a deadline, so a test fails rather than hangs.

CTest passes the executables through the environment: TESVINE_E2E_SHELL (the test shell),
TESVINE_E2E_DRAG_SOURCE (the file drag source), TESVINE_E2E_PRODUCT (the shipped shell, which
loads the service's own origin).
"""

import http.server
import os
import queue
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.parse

import close_request
import engine_processes

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES = os.path.join(HERE, "pages")
DEFAULT_TIMEOUT = 30.0

# Read only by the test shell: the web-content base it loads instead of the built-in one.
BASE_VARIABLE = "TESVINE_E2E_WEB_CONTENT_BASE"

SANITIZER_REPORT = re.compile(
    r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: UndefinedBehaviorSanitizer")


class Timeout(AssertionError):
    pass


def wait_until(predicate, timeout=DEFAULT_TIMEOUT, what="condition", interval=0.05):
    """Waits for predicate() to return something truthy, and returns it."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Timeout(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def run(args, env, timeout=DEFAULT_TIMEOUT, check=True):
    done = subprocess.run(args, env=env, capture_output=True, text=True, timeout=timeout)
    if check and done.returncode != 0:
        raise AssertionError(f"{args[0]} failed ({done.returncode}): {done.stderr.strip()}")
    return done.stdout


class XDisplay:
    """Xvfb on a free display number, with openbox as the window manager when asked."""

    def __init__(self, window_manager=True, screen="1920x1080x24"):
        read_end, write_end = os.pipe()
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self._wm = None
        try:
            number = self._read_display_number(read_end)
        finally:
            os.close(read_end)
        self.name = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("WAYLAND_DISPLAY", None)
        if window_manager:
            self._wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_until(self._wm_running, what="openbox to manage the display")

    def _read_display_number(self, fd):
        text = b""
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while not text.endswith(b"\n"):
            if time.monotonic() >= deadline or self._xvfb.poll() is not None:
                self.stop()
                raise Timeout("Xvfb did not start")
            chunk = os.read(fd, 16)
            if not chunk:
                self.stop()
                raise AssertionError("Xvfb ended before naming its display")
            text += chunk
        return int(text.strip())

    def _wm_running(self):
        out = run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], self.env, check=False)
        return "window id" in out

    def stop(self):
        for process in (self._wm, self._xvfb):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def kill_server(self):
        """Ends the X server at once, as a crash would, under whatever runs on it."""
        self._xvfb.kill()
        self._xvfb.wait()

    # X queries used by several tests.

    def windows_of(self, pid):
        """Top-level windows the window manager manages for process pid (_NET_WM_PID)."""
        listed = run(["xprop", "-root", "_NET_CLIENT_LIST"], self.env, check=False)
        if "#" not in listed:
            return []
        windows = [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", listed.split("#", 1)[1])]
        return [w for w in windows if self.cardinals(w, "_NET_WM_PID") == [pid]]

    def geometry(self, window):
        """Client area of a window: absolute x, y, width, height (xwininfo)."""
        out = run(["xwininfo", "-id", str(window)], self.env)
        fields = dict(re.findall(r"^\s*([A-Za-z -]+):\s+(-?\d+)\s*$", out, re.M))
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))

    def property(self, window, name):
        # Forced to 32-bit numbers, so icons come as numbers rather than pictures.
        if name == "_NET_WM_ICON":
            return run(["xprop", "-id", str(window), "-f", name, "32c", name], self.env)
        return run(["xprop", "-id", str(window), name], self.env, check=False)

    def cardinals(self, window, name):
        """The numbers of a CARDINAL property, or [] when it is not set."""
        out = self.property(window, name)
        if "=" not in out:
            return []
        return [int(value) for value in re.findall(r"\d+", out.split("=", 1)[1])]

    def work_area(self):
        values = [int(v) for v in re.findall(r"\d+", run(
            ["xprop", "-root", "_NET_WORKAREA"], self.env).split("=", 1)[1])]
        return tuple(values[:4])

    def xdotool(self, *args):
        return run(["xdotool", *[str(a) for a in args]], self.env)

    def request_close(self, window):
        """Asks the window manager to close the window (_NET_CLOSE_WINDOW), which asks the
        client in turn (WM_DELETE_WINDOW), as its close button and Alt+F4 do. A typed Alt+F4
        right after the window is activated is now and then lost on Xvfb before it reaches
        the window manager, and nothing would then reach the shell."""
        close_request.ask_window_manager_to_close(self.name, window)


class SessionBus:
    """A private D-Bus session bus. Without one the toolkit and the engine start a bus of
    their own on the X display (and an accessibility bus with it), which outlive the test."""

    def __init__(self, folder):
        done = subprocess.run(
            ["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1",
             f"--address=unix:path={os.path.join(folder, 'bus')}"],
            capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
        lines = done.stdout.split()
        if done.returncode != 0 or len(lines) < 2:
            raise AssertionError(f"dbus-daemon did not start: {done.stderr.strip()}")
        self.address = lines[0]
        self._pid = int(lines[1])

    def stop(self):
        try:
            os.kill(self._pid, signal.SIGTERM)
        except ProcessLookupError:
            pass


class PageServer:
    """Serves a folder on 127.0.0.1 at a free port (or the one given) and records what pages
    report.

    GET or POST /report/<name> records the request body (or the query's `value`) under
    name. GET /wait/<name> answers the first value recorded under name (by a page, or by the
    test through put()), waiting for it; a page can block on it with a synchronous request.
    GET /serve/<name>?type=<media type>&body=<text>[&disposition=<value>] answers the
    body with that Content-Type (and Content-Disposition). GET /redirect?to=<url>&after=<ms>
    answers 302 to the URL after that long; GET /slow?ms=<ms> answers an empty page after
    that long; GET /drop?after=<ms> closes the connection unanswered after that long (a
    load that fails). Everything else is served from the folder.
    """

    def __init__(self, root=PAGES, port=0):
        self._reports = {}
        self._condition = threading.Condition()
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=root, **kwargs)

            def log_message(self, *args):
                pass

            def end_headers(self):
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

            def _report(self, value):
                name = urllib.parse.unquote(self.path.split("?", 1)[0][len("/report/"):])
                server._record(name, value)
                self.send_response(204)
                self.end_headers()

            def _serve(self):
                query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
                body = query.get("body", [""])[0].encode("utf-8")
                self.send_response(200)
                self.send_header("Content-Type", query.get("type", ["text/plain"])[0])
                if "disposition" in query:
                    self.send_header("Content-Disposition", query["disposition"][0])
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def _wait(self):
                name = urllib.parse.unquote(self.path.split("?", 1)[0][len("/wait/"):])
                try:
                    body = server.wait_report(name).encode("utf-8")
                except Timeout:
                    self.send_error(504)
                    return
                self.send_response(200)
                self.send_header("Content-Type", "text/plain; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Access-Control-Allow-Origin", "*")
                self.end_headers()
                self.wfile.write(body)

            def _delayed(self):
                query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
                time.sleep(min(int(query.get("after", query.get("ms", ["0"]))[0]), 30000) / 1000)
                if self.path.startswith("/drop"):
                    self.close_connection = True
                    return
                self.send_response(302 if self.path.startswith("/redirect") else 200)
                if self.path.startswith("/redirect"):
                    self.send_header("Location", query["to"][0])
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", "0")
                self.end_headers()

            def do_GET(self):
                if self.path.startswith(("/redirect?", "/slow?", "/drop?")):
                    self._delayed()
                elif self.path.startswith("/serve/"):
                    self._serve()
                elif self.path.startswith("/wait/"):
                    self._wait()
                elif self.path.startswith("/report/"):
                    query = urllib.parse.urlsplit(self.path).query
                    self._report(urllib.parse.parse_qs(query).get("value", [""])[0])
                else:
                    super().do_GET()

            def do_POST(self):
                if not self.path.startswith("/report/"):
                    self.send_error(404)
                    return
                length = int(self.headers.get("Content-Length") or 0)
                self._report(self.rfile.read(length).decode("utf-8", "replace"))

        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self._httpd.daemon_threads = True
        self.origin = f"http://127.0.0.1:{self._httpd.server_address[1]}"
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    def url(self, path=""):
        return f"{self.origin}/{path.lstrip('/')}"

    def _record(self, name, value):
        with self._condition:
            self._reports.setdefault(name, []).append(value)
            self._condition.notify_all()

    def put(self, name, value):
        """Records value under name, as a page's report would: for pages waiting on it."""
        self._record(name, value)

    def reports(self, name):
        with self._condition:
            return list(self._reports.get(name, []))

    def wait_report(self, name, timeout=DEFAULT_TIMEOUT, index=0):
        """The index-th report under name, waiting for it."""
        with self._condition:
            if not self._condition.wait_for(
                    lambda: len(self._reports.get(name, [])) > index, timeout):
                raise Timeout(f"no report {name!r} within {timeout:.0f} s "
                              f"(have: {sorted(self._reports)})")
            return self._reports[name][index]

    def stop(self):
        self._httpd.shutdown()
        self._httpd.server_close()


class Shell:
    """The shell under test, in a home of its own, its stdout read line by line."""

    def __init__(self, display, base_url, executable=None, env=None, home=None, args=()):
        executable = executable or os.environ.get("TESVINE_E2E_SHELL")
        if not executable:
            raise unittest.SkipTest("TESVINE_E2E_SHELL is not set")
        self._own_home = home is None
        self.home = home or tempfile.mkdtemp(prefix="tesvine-e2e-")
        environment = dict(display.env)
        environment.update({
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "runtime"),
            "NO_AT_BRIDGE": "1",
            "GTK_A11Y": "none",
            BASE_VARIABLE: base_url,
        })
        os.makedirs(environment["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        self._bus = SessionBus(environment["XDG_RUNTIME_DIR"])
        environment["DBUS_SESSION_BUS_ADDRESS"] = self._bus.address
        environment.update(env or {})
        self.env = environment
        self.lines = []
        self._lines_changed = threading.Condition()
        self._stderr = []
        self.process = subprocess.Popen([executable, *args], env=environment, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True,
                                        start_new_session=True)
        self._readers = [
            threading.Thread(target=self._read_stdout, daemon=True),
            threading.Thread(target=self._read_stderr, daemon=True),
        ]
        for reader in self._readers:
            reader.start()

    def _read_stdout(self):
        for line in self.process.stdout:
            with self._lines_changed:
                self.lines.append(line.rstrip("\n"))
                self._lines_changed.notify_all()

    def _read_stderr(self):
        for line in self.process.stderr:
            self._stderr.append(line)

    @property
    def stderr(self):
        for reader in self._readers:
            if self.process.poll() is not None:
                reader.join(5)
        return "".join(self._stderr)

    def wait_line(self, prefix, timeout=DEFAULT_TIMEOUT, start=0):
        """The first stdout line from index start on that begins with prefix."""
        with self._lines_changed:
            found = []

            def match():
                found[:] = [l for l in self.lines[start:] if l.startswith(prefix)]
                return bool(found)

            if not self._lines_changed.wait_for(match, timeout):
                raise Timeout(f"no line starting with {prefix!r} within {timeout:.0f} s; "
                              f"stdout so far: {self.lines}")
            return found[0]

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Timeout(f"the shell did not end within {timeout:.0f} s\n{self.state()}")

    def state(self):
        """What a shell that does not end is doing: its last output and its threads' stacks."""
        parts = [f"last stdout lines: {self.lines[-5:]}",
                 "stderr ends with:\n" + "".join(self._stderr[-20:])]
        if shutil.which("gdb") and self.process.poll() is None:
            stacks = subprocess.run(
                ["gdb", "-p", str(self.process.pid), "-batch", "-ex", "thread apply all bt 25"],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=60,
                check=False).stdout
            parts.append("threads:\n" + "\n".join(
                line for line in stacks.splitlines() if line.startswith(("#", "Thread"))))
        return "\n".join(parts)

    def wait_window(self, display, timeout=DEFAULT_TIMEOUT):
        """The shell's one visible top-level window."""
        windows = wait_until(lambda: display.windows_of(self.process.pid), timeout,
                             "the shell's window")
        return windows[0]

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        else:
            # WebKit's helper processes end on their own once their parent is gone, after
            # writing what they still hold (storage, cookies): give them that time, then
            # make sure.
            try:
                wait_until(lambda: not self._engine_alive(), 10, "the engine's processes")
            except Timeout:
                pass
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self._bus.stop()
        for reader in self._readers:
            reader.join(5)
        self.process.stdout.close()
        self.process.stderr.close()
        if self._own_home:
            shutil.rmtree(self.home, ignore_errors=True)

    def _engine_alive(self):
        """Whether a WebKit helper process of this shell is still running."""
        return any(group == self.process.pid and name.startswith("WebKit") and state != "Z"
                   for name, state, _, group in engine_processes.processes().values())

    def sanitizer_report(self):
        """The sanitizer's report in stderr, or None. Call after stop()."""
        text = "".join(self._stderr)
        return text if SANITIZER_REPORT.search(text) else None


def shell_without_web_process_module():
    """The e2e shell run from a folder with no web-process module beside it (a hard link, so
    the shell sees that folder as its own): calls then take the bridge world's events."""
    shell = os.environ.get("TESVINE_E2E_SHELL")
    if not shell:
        raise unittest.SkipTest("TESVINE_E2E_SHELL is not set")
    return _shell_linked_into(os.path.join(os.path.dirname(shell), "without-web-process-module"))


def shell_with_hostile_module():
    """The e2e shell run from the folder whose web-process module plays a web process taken
    over by an attacker (tests/e2e/hostile_module/)."""
    folder = os.environ.get("TESVINE_E2E_HOSTILE_SHELL_DIR")
    if not folder or not os.environ.get("TESVINE_E2E_SHELL"):
        raise unittest.SkipTest("TESVINE_E2E_SHELL or TESVINE_E2E_HOSTILE_SHELL_DIR is not set")
    return _shell_linked_into(folder)


def _shell_linked_into(folder):
    shell = os.environ["TESVINE_E2E_SHELL"]
    os.makedirs(folder, exist_ok=True)
    linked = os.path.join(folder, os.path.basename(shell))
    if not (os.path.exists(linked) and os.path.samefile(linked, shell)):
        # Test files run side by side: each makes its link under a name of its own first.
        fresh = f"{linked}.{os.getpid()}"
        os.link(shell, fresh)
        os.replace(fresh, linked)
    return linked


class ShellTestCase(unittest.TestCase):
    """One display and one page server per test class; one shell per test."""

    window_manager = True
    screen = "1920x1080x24"

    @classmethod
    def setUpClass(cls):
        cls.display = XDisplay(window_manager=cls.window_manager, screen=cls.screen)
        try:
            cls.server = PageServer()
        except Exception:
            cls.display.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.display.stop()

    def start_shell(self, page, **kwargs):
        """Starts the shell with pages/<page>/ as its web-content base."""
        shell = Shell(self.display, self.server.url(f"{page}/"), **kwargs)
        self.addCleanup(self._finish_shell, shell)
        return shell

    def _finish_shell(self, shell):
        shell.stop()
        report = shell.sanitizer_report()
        if report:
            self.fail(f"sanitizer report from the shell:\n{report}")
