#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/native_menu.h"

namespace tesvine::platform::windows {

class Win32NativeWindow;

// Native menu bars and pop-ups. Every item gets a command id of its menu; a pick arrives as
// WM_COMMAND at the window, which hands it here. Shortcuts become the bar's accelerator
// table, offered every message of the loop before it is translated.
class Win32Menus final : public NativeMenus {
 public:
  Win32Menus() = default;
  ~Win32Menus() override;
  Win32Menus(const Win32Menus&) = delete;
  Win32Menus& operator=(const Win32Menus&) = delete;

  Status setMenuBar(NativeWindow& window, NativeWebView* webview,
                    const std::vector<MenuNode>* items, MenuEvents events) override;
  Status popup(NativeWindow& window, NativeWebView* webview, const std::vector<MenuNode>& items,
               std::optional<PhysicalPosition> at, MenuEvents events) override;

  // The accelerator hook: true when a bar's shortcut consumed the message. A shortcut
  // belongs to the window of its bar, so only messages for that window or its children
  // are offered to it.
  bool translateAccelerator(MSG& message);

  // Whether the registry holds a bar for `window`.
  bool hasMenuBar(HWND window) const;
  // The command id a bar gave the item `key`; 0 when the window's bar has no such item.
  WORD commandIdOf(HWND window, std::uint64_t key) const;

  struct Item {
    std::uint64_t key = 0;
    MenuItemKind kind = MenuItemKind::Plain;
    MenuAction action = MenuAction::Separator;
    bool checked = false;
  };

 private:
  struct Built {
    HMENU menu = nullptr;
    std::map<WORD, Item> items;
    std::vector<ACCEL> accelerators;
  };
  struct Bar {
    HMENU menu = nullptr;
    HACCEL accelerators = nullptr;
    std::map<WORD, Item> items;
    MenuEvents events;
    Win32NativeWindow* window = nullptr;
  };

  static Status build(const std::vector<MenuNode>& items, bool popup, Built& out);
  static void act(Win32NativeWindow& window, HMENU menu, WORD id, Item& item,
                  const MenuEvents& events);
  void forget(HWND window);

  mutable std::mutex mutex_;  // the menu registry of the loop's hook
  std::map<HWND, Bar> bars_;
};

}  // namespace tesvine::platform::windows
