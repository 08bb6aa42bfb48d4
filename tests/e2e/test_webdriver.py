"""WebDriver against the real shell: WebKitWebDriver starts the development flavour, its
session drives the main web view, loads the demo page, clicks a button that calls the host
through the bridge and reads the answer from the page. That a build other than the
development flavour never allows automation is a unit test (tests/unit/lib): such a shell
simply offers the driver no session, and the driver waits for one without end.

Speaks the WebDriver protocol over plain HTTP, so it needs nothing beyond the driver
(Debian's webkit2gtk-driver); docs/testing-with-webdriver.md shows the same with Selenium.
"""

import json
import os
import re
import shutil
import socket
import unittest
import urllib.error
import urllib.request

import harness

DRIVER = shutil.which("WebKitWebDriver")
DEMO = os.path.join(harness.HERE, "..", "..", "examples", "hosted-app")
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"
# Read only by the test shell: the run counts as the development flavour.
DEVELOPMENT_VARIABLE = "TESVINE_E2E_DEVELOPMENT"
PAGE_STATE = """
const texts = (selector) => Array.from(document.querySelectorAll(selector), (e) => e.textContent);
return {
  status: document.getElementById('host-status').textContent,
  commands: texts('#answers td:last-child'),
  failedCommands: texts('#answers td.error'),
  windowSize: document.getElementById('window-size').textContent,
  folders: document.querySelectorAll('#folder-list tr').length,
  pageHeight: innerHeight * devicePixelRatio,
};
"""


class WebDriverError(AssertionError):
    pass


class Driver:
    """WebKitWebDriver on a free port of 127.0.0.1, in the harness's shell environment."""

    def __init__(self, display, base_url, development):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
        env = {DEVELOPMENT_VARIABLE: "1"} if development else {}
        self.process = harness.Shell(display, base_url, executable=DRIVER, env=env,
                                     args=(f"--port={self.port}", "--host=127.0.0.1"))
        harness.wait_until(self._listening, what="the driver to listen")

    def _listening(self):
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                return True
        except OSError:
            return False

    def request(self, method, path, body=None, timeout=harness.DEFAULT_TIMEOUT):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data,
                                         method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as answer:
                return json.load(answer)["value"]
        except urllib.error.HTTPError as failure:
            value = json.load(failure).get("value", {})
            raise WebDriverError(f"{value.get('error')}: {value.get('message')}") from None


@unittest.skipUnless(DRIVER, "WebKitWebDriver is not installed (webkit2gtk-driver)")
class WebDriverSession(harness.ShellTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.demo = harness.PageServer(root=os.path.abspath(DEMO))

    @classmethod
    def tearDownClass(cls):
        cls.demo.stop()
        super().tearDownClass()

    def start_driver(self, development):
        driver = Driver(self.display, self.demo.url(""), development)
        self.addCleanup(self._finish_shell, driver.process)
        return driver

    def new_session(self, driver):
        shell = os.environ.get("TESVINE_E2E_SHELL")
        if not shell:
            self.skipTest("TESVINE_E2E_SHELL is not set")
        capabilities = {"webkitgtk:browserOptions": {"binary": shell, "args": []}}
        session = driver.request("POST", "/session",
                                 {"capabilities": {"alwaysMatch": capabilities}},
                                 timeout=60)
        return f"/session/{session['sessionId']}"

    def test_drives_the_demo_page_through_the_bridge(self):
        driver = self.start_driver(development=True)
        session = self.new_session(driver)
        driver.request("POST", f"{session}/url", {"url": self.demo.url("")})
        self.assertEqual(driver.request("GET", f"{session}/title"), "Tesvine demo")

        def find(selector):
            found = driver.request("POST", f"{session}/element",
                                   {"using": "css selector", "value": selector})
            return f"{session}/element/{found[ELEMENT]}"

        button = find("#ask-host")
        answer = find("#host-answer")
        # The page enables the button once it has built itself: a click aimed at the button
        # while the cards above it still grew would land where the button was.
        harness.wait_until(lambda: driver.request("GET", f"{button}/enabled"),
                           what="the page to enable its button")
        driver.request("POST", f"{button}/click", {})
        text = []

        def answered():
            text[:] = [driver.request("GET", f"{answer}/text")]
            return text[0].startswith("Tesvine ")

        try:
            harness.wait_until(answered, what="the host's answer in the page")
        except harness.Timeout:
            self.fail(f"the page shows {text}")
        # "Tesvine 0.2.0, window <width>×<height>": name and version from plugin:app, the size
        # from plugin:window|inner_size of the driven window.
        self.assertRegex(text[0], r"^Tesvine 0\.2\.0, window [1-9]\d*×[1-9]\d*$")

        # The rest of the page, built through the typed API before it enabled the button: the
        # host card, every command answered, the window card filled, a folder for each number,
        # and the page shorter than the window by the menu bar it set.
        page = driver.request("POST", f"{session}/execute/sync", {"script": PAGE_STATE, "args": []})
        self.assertEqual(page["status"], "Running inside the Tesvine shell.")
        self.assertEqual(page["failedCommands"], [])
        self.assertEqual(len(page["commands"]), 4)
        self.assertRegex(page["windowSize"], r"^[1-9]\d* × [1-9]\d*$")
        self.assertEqual(page["folders"], 23)
        window_height = int(re.search(r"×(\d+)$", text[0]).group(1))
        self.assertLess(page["pageHeight"], window_height)
        driver.request("DELETE", session)


if __name__ == "__main__":
    unittest.main()
