"""Native menus built by the page: a menu bar above the web view, picks with the pointer
and by shortcut arriving on the item's channel, a check item, a pop-up menu, the default
menu's Edit actions on the page, and images held by the host."""

import json
import time
import unittest

import harness

# Where inside a GTK menu item the pointer goes: a little right of its left edge, and far
# enough down to be inside the first item below the menu's top padding.
ITEM_X = 24
FIRST_ITEM_Y = 14


REPORTS = ("loaded", "menu-ready", "picked", "checked", "popup-shown", "default-ready",
           "focused", "pasted", "image", "error")


class MenuTest(harness.ShellTestCase):

    def setUp(self):
        # One page server serves the whole class: count only what this test's page reports.
        self.before = {name: len(self.server.reports(name)) for name in REPORTS}

    def wait(self, name, index=0):
        return self.server.wait_report(name, index=self.before[name] + index)

    def errors(self):
        return self.server.reports("error")[self.before["error"]:]

    def open(self):
        shell = self.start_shell("menu")
        self.wait("loaded")
        window = shell.wait_window(self.display)
        ready = json.loads(self.wait("menu-ready"))
        self.display.xdotool("windowactivate", "--sync", window)
        x, y, width, height = self.display.geometry(window)
        scale = ready["devicePixelRatio"]
        # The web view fills what the bar leaves below it.
        bar = harness.wait_until(
            lambda: (lambda h: h if h > 0 else None)(height - round(ready["innerHeight"] * scale)),
            what="the menu bar to take room")
        return shell, window, (x, y), bar

    def click(self, x, y):
        self.display.xdotool("mousemove", "--sync", x, y, "click", "1")

    def press(self, window, *keys):
        self.display.xdotool("key", "--clearmodifiers", *keys)

    def focus_page(self, origin, bar):
        # A click low in the page, away from the text and the field.
        self.click(origin[0] + 600, origin[1] + bar + 400)

    def test_items_picked_with_the_pointer_and_by_shortcut_arrive_on_their_channel(self):
        shell, window, origin, bar = self.open()
        self.assertGreater(bar, 10)
        # Open "Actions" in the bar, then pick its first item.
        self.click(origin[0] + 20, origin[1] + bar // 2)
        time.sleep(1.0)
        self.click(origin[0] + ITEM_X, origin[1] + bar + FIRST_ITEM_Y)
        self.assertEqual(self.wait("picked"), "pick")

        self.focus_page(origin, bar)
        self.display.xdotool("key", "--clearmodifiers", "ctrl+shift+k")
        self.assertEqual(self.wait("picked", 1), "shortcut")

        # The check item by keyboard: F10 opens the bar's first menu.
        self.press(window, "F10")
        time.sleep(1.0)
        self.press(window, "Down", "Down", "Down", "Return")
        self.assertEqual(self.wait("picked", 2), "toggle")
        self.focus_page(origin, bar)
        self.press(window, "c")
        self.assertEqual(self.wait("checked"), "true")
        self.assertEqual(self.errors(), [])

    def test_a_popup_at_a_logical_position_and_an_item_chosen_from_it(self):
        shell, window, origin, bar = self.open()
        self.focus_page(origin, bar)
        self.press(window, "p")
        self.wait("popup-shown")
        time.sleep(1.0)
        # (100, 100) logical is (100, 100) here, as the display's scale is 1, counted from
        # the top of the page below the bar. The second item is one item further down.
        self.click(origin[0] + 100 + ITEM_X, origin[1] + bar + 100 + FIRST_ITEM_Y + 26)
        self.assertEqual(self.wait("picked"), "second")
        self.assertEqual(self.errors(), [])

    def test_the_default_menus_copy_and_paste_act_on_the_page(self):
        shell, window, origin, bar = self.open()
        self.focus_page(origin, bar)
        self.press(window, "d")
        self.assertEqual(self.wait("default-ready"), "copied words")
        time.sleep(1.0)
        # File is first; Edit next: Undo, Redo, a separator, Cut, Copy. The text is selected
        # in a field, where the selection outlives the menu taking the keyboard.
        self.press(window, "F10")
        time.sleep(1.0)
        self.press(window, "Right", "Down", "Down", "Down", "Down", "Return")
        time.sleep(1.0)
        self.press(window, "t")
        self.wait("focused")
        # Edit > Paste, one further down.
        self.press(window, "F10")
        time.sleep(1.0)
        self.press(window, "Right", "Down", "Down", "Down", "Down", "Down", "Return")
        self.assertEqual(self.wait("pasted"), "copied words")
        self.assertEqual(self.errors(), [])

    def test_image_bytes_make_the_round_trip(self):
        shell, window, origin, bar = self.open()
        self.focus_page(origin, bar)
        self.press(window, "i")
        self.assertEqual(json.loads(self.wait("image")),
                         {"same": True, "size": {"width": 2, "height": 1}, "closed": None,
                          "again": True})


if __name__ == "__main__":
    unittest.main()
