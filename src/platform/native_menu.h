#pragma once
// Native menus: a window's menu bar and pop-up menus, built from a description the core
// keeps. A backend shows what it is given and reports picks; the description is the truth,
// so a changed menu is simply shown again.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/native_web_view.h"
#include "platform/native_window.h"
#include "support/result.h"

namespace tesvine::platform {

enum class MenuItemKind { Plain, Check, Icon, Submenu, Predefined };

// Items whose behaviour the system provides.
enum class MenuAction {
  Separator,
  Copy,
  Cut,
  Paste,
  SelectAll,
  Undo,
  Redo,
  Minimize,
  Maximize,
  Fullscreen,
  Hide,
  HideOthers,
  ShowAll,
  CloseWindow,
  Quit,
  About,
  Services,
};

struct AboutDetails {
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::string> shortVersion;
  std::vector<std::string> authors;
  std::optional<std::string> comments;
  std::optional<std::string> copyright;
  std::optional<std::string> license;
  std::optional<std::string> website;
  std::optional<std::string> websiteLabel;
  std::optional<std::string> credits;
  std::optional<RgbaImage> icon;
};

// A keyboard shortcut. The key is named by its W3C KeyboardEvent code value ("KeyS", "F5",
// "Numpad0", "ArrowUp", "Backquote").
struct MenuShortcut {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  std::string code;
  std::string shown;  // what the item shows after its text: "Ctrl+Shift+S"
};

struct MenuIcon {
  std::optional<RgbaImage> image;  // absent: `name` names an icon of the system's theme
  std::string name;
};

struct MenuNode {
  std::uint64_t key = 0;  // names the item when it is picked
  MenuItemKind kind = MenuItemKind::Plain;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::optional<MenuShortcut> shortcut;
  std::optional<MenuIcon> icon;
  MenuAction action = MenuAction::Separator;  // predefined items
  std::optional<AboutDetails> about;
  std::vector<MenuNode> items;  // submenus
};

// Delivered on the main thread.
struct MenuEvents {
  // The user picked item `key`; a check item's mark has already flipped to `checked`.
  std::function<void(std::uint64_t key, bool checked)> activated;
  // The Quit item: the application should end.
  std::function<void()> quit;
};

class NativeMenus {
 public:
  virtual ~NativeMenus() = default;
  // Main thread. Shows `items` as the window's menu bar, in place of any it had; null takes
  // the bar away. Shortcuts of the bar fire while anything in the window has the focus.
  // Editing actions act on `webview`.
  virtual Status setMenuBar(NativeWindow& window, NativeWebView* webview,
                            const std::vector<MenuNode>* items, MenuEvents events) = 0;
  // Main thread. Shows `items` as a pop-up menu over the window, at `at` (physical pixels in
  // the client area) or at the pointer.
  virtual Status popup(NativeWindow& window, NativeWebView* webview,
                       const std::vector<MenuNode>& items, std::optional<PhysicalPosition> at,
                       MenuEvents events) = 0;
};

}  // namespace tesvine::platform
