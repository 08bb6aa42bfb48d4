#pragma once
// What the menu group keeps for the application's lifetime: the object count, the handler
// channels by menu identifier, and which menu is whose menu bar.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "bridge/channel.h"
#include "commands/menu/menu_object.h"
#include "support/result.h"

namespace tesvine {
class AppCore;
}

namespace tesvine::commands::menu {

struct MenuState {
  // Every menu object takes the next number, named or not.
  std::atomic<std::uint64_t> nextNumber{1000};

  std::mutex mutex;
  std::map<std::string, bridge::Channel> handlers;  // by menu identifier
  // Main thread only, like the native menus.
  std::map<std::string, std::shared_ptr<MenuObject>> windowMenus;
  std::shared_ptr<MenuObject> appMenu;
  std::set<std::string> windowsWithBar;
};

MenuState& menuState(AppCore& core);

// Fails with the menu error for a menu that holds more levels than kDeepestMenu: the native
// menus show every level or none.
Status checkNesting(const MenuObject& menu);
// The same for every menu that is some window's menu bar now.
Status checkShownNesting(AppCore& core);

// Shows every window's menu bar as the model has it now: the window's own menu, else the
// application's. Main thread.
Status showMenuBars(AppCore& core);

// Shows `menu` as a pop-up over the window. Main thread.
Status showPopup(AppCore& core, const std::string& windowLabel,
                 const std::shared_ptr<MenuObject>& menu,
                 std::optional<platform::PhysicalPosition> at);

// The native side reported a pick inside `root`.
void itemPicked(AppCore& core, const std::shared_ptr<MenuObject>& root, std::uint64_t key,
                bool checked);

}  // namespace tesvine::commands::menu
