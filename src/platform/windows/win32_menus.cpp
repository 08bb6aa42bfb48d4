/*
 * Builds native menus from MenuNode trees and carries out what the user picks in them. Builder
 * turns a tree into an HMENU and fills a map from command id to item, plus a list of accelerators.
 * A menu bar is kept in bars_ under its window's handle, and its picks come back later through the
 * command handler set on the window; a pop-up lives only for the length of popup(). Both routes
 * end in act(). mutex_ guards bars_ and must be free whenever handlers run or a message is sent,
 * since those can come back into this class.
 */
#include "platform/windows/win32_menus.h"

#include <string>

#include "platform/windows/menu_keys.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_native_window.h"

namespace tesvine::platform::windows {
namespace {

// Ids start at 1 because 0 already has a meaning: TrackPopupMenuEx returns it when nothing was
// picked, and commandIdOf() when nothing was found.
constexpr WORD kFirstCommandId = 1;
constexpr WORD kLastCommandId = 0xEFFF;  // above are the system menu's commands

const wchar_t* predefinedText(MenuAction action) {
  switch (action) {
    case MenuAction::Copy:
      return L"&Copy\tCtrl+C";
    case MenuAction::Cut:
      return L"Cu&t\tCtrl+X";
    case MenuAction::Paste:
      return L"&Paste\tCtrl+V";
    case MenuAction::SelectAll:
      return L"Select &All\tCtrl+A";
    case MenuAction::Undo:
      return L"&Undo\tCtrl+Z";
    case MenuAction::Redo:
      return L"&Redo\tCtrl+Y";
    case MenuAction::Minimize:
      return L"&Minimize";
    case MenuAction::Maximize:
      return L"Ma&ximize";
    case MenuAction::Fullscreen:
      return L"Toggle &Full Screen";
    case MenuAction::Hide:
      return L"&Hide";
    case MenuAction::CloseWindow:
      return L"Close Window\tAlt+F4";
    case MenuAction::Quit:
      return L"&Quit";
    case MenuAction::About:
      return L"&About";
    default:
      return nullptr;  // no such item on Windows
  }
}

// Walks the tree depth first. `next` is shared by all levels, so ids are unique within one menu,
// submenus included: items A, a submenu holding B, then C get 1, 2 and 3. The submenu entry itself
// takes no id.
struct Builder {
  WORD next = kFirstCommandId;
  std::map<WORD, Win32Menus::Item>& items;
  std::vector<ACCEL>& accelerators;

  Status fill(HMENU menu, const std::vector<MenuNode>& nodes) {
    for (const MenuNode& node : nodes) {
      if (Status added = add(menu, node); !added) return added;
    }
    return okStatus();
  }

  Status add(HMENU menu, const MenuNode& node) {
    std::wstring text = toWide(node.text);
    if (node.kind == MenuItemKind::Submenu) {
      HMENU submenu = CreatePopupMenu();
      if (!submenu) return Error{"failed to create a menu"};
      // Until it is appended, the submenu belongs to nobody and must be destroyed here on failure.
      // After that it goes with its parent, since DestroyMenu is recursive.
      if (Status filled = fill(submenu, node.items); !filled) {
        DestroyMenu(submenu);
        return filled;
      }
      UINT flags = MF_POPUP | MF_STRING | (node.enabled ? 0 : MF_GRAYED);
      if (!AppendMenuW(menu, flags, reinterpret_cast<UINT_PTR>(submenu), text.c_str())) {
        DestroyMenu(submenu);
        return Error{"failed to add a submenu"};
      }
      return okStatus();
    }
    if (node.kind == MenuItemKind::Predefined) {
      if (node.action == MenuAction::Separator) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        return okStatus();
      }
      const wchar_t* shown = predefinedText(node.action);
      // An action without a text here is left out silently, and the rest of the menu is still
      // built.
      if (!shown) return okStatus();
      if (!node.text.empty())
        text = toWide(node.text);
      else
        text = shown;
    } else if (node.shortcut && !node.shortcut->shown.empty()) {
      // The tab puts the shortcut in the menu's right-hand column, as in "Save\tCtrl+S". This is
      // only the label; the key itself works through the accelerator added below.
      text += L"\t" + toWide(node.shortcut->shown);
    }
    // `next` can reach 0xF000 at most, so it does not wrap round to ids already given out.
    if (next > kLastCommandId) return Error{"too many menu items"};
    const WORD id = next++;
    UINT flags = MF_STRING | (node.enabled ? 0 : MF_GRAYED);
    if (node.kind == MenuItemKind::Check && node.checked) flags |= MF_CHECKED;
    if (!AppendMenuW(menu, flags, id, text.c_str())) return Error{"failed to add a menu item"};
    items[id] = Win32Menus::Item{node.key, node.kind, node.action, node.checked};
    if (node.shortcut && node.kind != MenuItemKind::Predefined) {
      // The accelerator carries the item's own id, so key and click arrive as the same command. A
      // code without a virtual key adds no accelerator, but the item stays and can be clicked.
      if (auto key = virtualKeyForCode(node.shortcut->code)) {
        BYTE modifiers = FVIRTKEY;
        if (node.shortcut->ctrl) modifiers |= FCONTROL;
        if (node.shortcut->shift) modifiers |= FSHIFT;
        if (node.shortcut->alt) modifiers |= FALT;
        accelerators.push_back(ACCEL{modifiers, *key, id});
      }
    }
    return okStatus();
  }
};

}  // namespace

// Only the accelerator tables are freed here. The menus are attached to their windows, and the
// system destroys them together.
Win32Menus::~Win32Menus() {
  std::lock_guard lock(mutex_);
  for (auto& [window, bar] : bars_) {
    if (bar.accelerators) DestroyAcceleratorTable(bar.accelerators);
  }
}

// On failure out.menu is destroyed and null again, so the caller has no menu to free. On success
// the caller owns it.
Status Win32Menus::build(const std::vector<MenuNode>& items, bool popup, Built& out) {
  out.menu = popup ? CreatePopupMenu() : CreateMenu();
  if (!out.menu) return Error{"failed to create a menu"};
  Builder builder{kFirstCommandId, out.items, out.accelerators};
  if (Status filled = builder.fill(out.menu, items); !filled) {
    DestroyMenu(out.menu);
    out.menu = nullptr;
    return filled;
  }
  return okStatus();
}

// `item` is changed in place when it is a check item, and the caller decides whether to keep the
// new state. `menu` is null for a pop-up, whose menu is already destroyed by then.
void Win32Menus::act(Win32NativeWindow& window, HMENU menu, WORD id, Item& item,
                     const MenuEvents& events) {
  HWND handle = window.handle();
  switch (item.kind) {
    case MenuItemKind::Check:
      item.checked = !item.checked;
      if (menu) CheckMenuItem(menu, id, MF_BYCOMMAND | (item.checked ? MF_CHECKED : MF_UNCHECKED));
      if (events.activated) events.activated(item.key, item.checked);
      return;
    case MenuItemKind::Predefined:
      break;
    default:
      if (events.activated) events.activated(item.key, item.checked);
      return;
  }
  // The edit commands go to whichever control has the keyboard focus, which may be a child of the
  // window. Without a focused window they do nothing.
  HWND focus = GetFocus();
  switch (item.action) {
    case MenuAction::Copy:
      if (focus) SendMessageW(focus, WM_COPY, 0, 0);
      break;
    case MenuAction::Cut:
      if (focus) SendMessageW(focus, WM_CUT, 0, 0);
      break;
    case MenuAction::Paste:
      if (focus) SendMessageW(focus, WM_PASTE, 0, 0);
      break;
    case MenuAction::Undo:
      if (focus) SendMessageW(focus, WM_UNDO, 0, 0);
      break;
    case MenuAction::SelectAll:
      // The range 0 to -1 selects all the text of an edit control.
      if (focus) SendMessageW(focus, EM_SETSEL, 0, -1);
      break;
    case MenuAction::Minimize:
      window.minimize();
      break;
    case MenuAction::Maximize:
      if (window.isMaximized())
        window.unmaximize();
      else
        window.maximize();
      break;
    case MenuAction::Fullscreen:
      window.setFullscreen(!window.states().fullscreen);
      break;
    case MenuAction::Hide:
      window.hide();
      break;
    case MenuAction::CloseWindow:
      window.requestClose();
      break;
    case MenuAction::Quit:
      if (events.quit) events.quit();
      break;
    case MenuAction::About:
      MessageBoxW(handle, toWide(window.title()).c_str(), L"About", MB_OK | MB_ICONINFORMATION);
      break;
    default:
      break;
  }
}

// Replaces the window's bar, or removes it when `items` is null. The new menu is built completely
// first, so a failed build returns with the present bar untouched.
Status Win32Menus::setMenuBar(NativeWindow& window, NativeWebView*,
                              const std::vector<MenuNode>* items, MenuEvents events) {
  auto* native = dynamic_cast<Win32NativeWindow*>(&window);
  if (!native || !native->handle()) return Error{"window not found"};
  HWND handle = native->handle();
  Bar bar;
  if (items) {
    Built built;
    if (Status made = build(*items, false, built); !made) return made;
    if (!built.accelerators.empty()) {
      bar.accelerators = CreateAcceleratorTableW(built.accelerators.data(),
                                                 static_cast<int>(built.accelerators.size()));
    }
    bar.menu = built.menu;
    bar.items = std::move(built.items);
  }
  bar.events = std::move(events);
  bar.window = native;
  // SetMenu does not free the menu it replaces, so the old handle is fetched first and destroyed
  // once it is detached.
  HMENU previous = GetMenu(handle);
  SetMenu(handle, bar.menu);
  if (previous) DestroyMenu(previous);
  // forget() takes mutex_ itself, so it must be called before the lock below. It frees the old
  // accelerator table, which a plain overwrite of the entry would leak.
  forget(handle);
  if (items) {
    std::lock_guard lock(mutex_);
    bars_[handle] = std::move(bar);
  }
  // The system destroys the bar's menu with the window; its entry here must go with them.
  native->setGoneHandler([this](HWND gone) { forget(gone); });
  // Returning false tells the window that the id is not one of this bar's, and the message then
  // gets default processing. This is also the outcome once the bar has been removed.
  native->setCommandHandler([this, handle](WORD id) {
    std::unique_lock lock(mutex_);
    auto found = bars_.find(handle);
    if (found == bars_.end()) return false;
    auto item = found->second.items.find(id);
    if (item == found->second.items.end()) return false;
    Bar& entry = found->second;
    Item& picked = item->second;
    // The events are copied because a handler may replace or forget this bar while act() is still
    // using them.
    MenuEvents events = entry.events;
    Win32NativeWindow* target = entry.window;
    HMENU menu = entry.menu;
    // The handlers may change the menu: they run without the registry lock.
    Item copy = picked;
    lock.unlock();
    act(*target, menu, id, copy, events);
    lock.lock();
    // The iterators from before are not used again, because act() may have closed the window or
    // changed the bar. The bar and the item are looked up afresh, and the check state is stored
    // only if both are found.
    found = bars_.find(handle);
    if (found != bars_.end()) {
      if (auto again = found->second.items.find(id); again != found->second.items.end()) {
        again->second.checked = copy.checked;
      }
    }
    return true;
  });
  DrawMenuBar(handle);
  return okStatus();
}

// Does nothing for a window without a bar, so it may be called more than once for the same window.
void Win32Menus::forget(HWND window) {
  std::lock_guard lock(mutex_);
  auto found = bars_.find(window);
  if (found == bars_.end()) return;
  if (found->second.accelerators) DestroyAcceleratorTable(found->second.accelerators);
  bars_.erase(found);
}

Status Win32Menus::popup(NativeWindow& window, NativeWebView*, const std::vector<MenuNode>& items,
                         std::optional<PhysicalPosition> at, MenuEvents events) {
  auto* native = dynamic_cast<Win32NativeWindow*>(&window);
  if (!native || !native->handle()) return Error{"window not found"};
  HWND handle = native->handle();
  Built built;
  if (Status made = build(items, true, built); !made) return made;
  POINT point{};
  if (at) {
    // The given position is relative to the client area, while the tracking call wants screen
    // coordinates. Without a position the menu opens at the cursor.
    point = {at->x, at->y};
    ClientToScreen(handle, &point);
  } else {
    GetCursorPos(&point);
  }
  // A pop-up closes when its owner is not the foreground window.
  SetForegroundWindow(handle);
  const UINT id =
      static_cast<UINT>(TrackPopupMenuEx(built.menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                         point.x, point.y, handle, nullptr));
  // With TPM_RETURNCMD and TPM_NONOTIFY the pick is the return value and no WM_COMMAND is sent, so
  // a pop-up's ids cannot be mistaken for the bar's. The menu can go now, as the item is found in
  // built.items.
  DestroyMenu(built.menu);
  if (id != 0) {
    auto item = built.items.find(static_cast<WORD>(id));
    if (item != built.items.end())
      act(*native, nullptr, static_cast<WORD>(id), item->second, events);
  }
  return okStatus();
}

bool Win32Menus::translateAccelerator(MSG& message) {
  if (!message.hwnd) return false;
  // Messages for a child window are matched to the bar of its top-level window.
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  HACCEL table = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto found = bars_.find(root);
    if (found == bars_.end() || !found->second.accelerators) return false;
    table = found->second.accelerators;
  }
  // Called after the lock is released: TranslateAcceleratorW sends WM_COMMAND and waits for it,
  // and the command handler locks the same mutex.
  return TranslateAcceleratorW(root, table, &message) != 0;
}

bool Win32Menus::hasMenuBar(HWND window) const {
  std::lock_guard lock(mutex_);
  return bars_.contains(window);
}

WORD Win32Menus::commandIdOf(HWND window, std::uint64_t key) const {
  std::lock_guard lock(mutex_);
  auto found = bars_.find(window);
  if (found == bars_.end()) return 0;
  for (const auto& [id, item] : found->second.items) {
    if (item.key == key) return id;
  }
  return 0;
}

}  // namespace tesvine::platform::windows
