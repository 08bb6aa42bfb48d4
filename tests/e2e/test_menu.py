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


class MenuTest(harness.ShellTestCase):

    def open(self):
        shell = self.start_shell("menu")
        self.server.wait_report("loaded")
        window = shell.wait_window(self.display)
        ready = json.loads(self.server.wait_report("menu-ready"))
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
        self.display.xdotool("key", "--window", window, "--clearmodifiers", *keys)

    def focus_page(self, origin, bar):
        # A click low in the page, away from the text and the field.
        self.click(origin[0] + 600, origin[1] + bar + 400)

    def test_items_picked_with_the_pointer_and_by_shortcut_arrive_on_their_channel(self):
        shell, window, origin, bar = self.open()
        self.assertGreater(bar, 10)
        # Open "Actions" in the bar, then pick its first item.
        self.click(origin[0] + 20, origin[1] + bar // 2)
        time.sleep(0.3)
        self.click(origin[0] + ITEM_X, origin[1] + bar + FIRST_ITEM_Y)
        self.assertEqual(self.server.wait_report("picked"), "pick")

        self.focus_page(origin, bar)
        self.display.xdotool("key", "--clearmodifiers", "ctrl+shift+k")
        self.assertEqual(self.server.wait_report("picked", index=1), "shortcut")

        # The check item by keyboard: F10 opens the bar's first menu.
        self.press(window, "F10")
        time.sleep(0.3)
        self.press(window, "Down", "Down", "Down", "Return")
        self.assertEqual(self.server.wait_report("picked", index=2), "toggle")
        self.focus_page(origin, bar)
        self.press(window, "c")
        self.assertEqual(self.server.wait_report("checked"), "true")
        self.assertEqual(self.server.reports("error"), [])

    def test_a_popup_at_a_logical_position_and_an_item_chosen_from_it(self):
        shell, window, origin, bar = self.open()
        self.focus_page(origin, bar)
        self.press(window, "p")
        self.server.wait_report("popup-shown")
        time.sleep(0.3)
        # (100, 100) logical is (100, 100) here, as the display's scale is 1, counted from
        # the top of the page below the bar. The second item is one item further down.
        self.click(origin[0] + 100 + ITEM_X, origin[1] + bar + 100 + FIRST_ITEM_Y + 26)
        self.assertEqual(self.server.wait_report("picked"), "second")
        self.assertEqual(self.server.reports("error"), [])

    def test_the_default_menus_copy_and_paste_act_on_the_page(self):
        shell, window, origin, bar = self.open()
        self.focus_page(origin, bar)
        self.press(window, "d")
        self.assertEqual(self.server.wait_report("default-ready"), "copied words")
        time.sleep(0.3)
        # File is first; Edit next: Undo, Redo, a separator, Cut, Copy.
        self.press(window, "F10")
        time.sleep(0.3)
        self.press(window, "Right", "Down", "Down", "Down", "Down", "Return")
        time.sleep(0.3)
        self.press(window, "t")
        self.server.wait_report("focused")
        # Edit > Paste, one further down.
        self.press(window, "F10")
        time.sleep(0.3)
        self.press(window, "Right", "Down", "Down", "Down", "Down", "Down", "Return")
        self.assertEqual(self.server.wait_report("pasted"), "copied words")
        self.assertEqual(self.server.reports("error"), [])

    def test_image_bytes_make_the_round_trip(self):
        shell, window, origin, bar = self.open()
        self.focus_page(origin, bar)
        self.press(window, "i")
        self.assertEqual(json.loads(self.server.wait_report("image")),
                         {"same": True, "size": {"width": 2, "height": 1}, "closed": None,
                          "again": True})


if __name__ == "__main__":
    unittest.main()
