/*
 * Puts the menu model on screen as menu bars and pop-ups, and carries picks back to the page. To
 * show a menu, its nesting is checked, its objects are copied into a bounded tree of nodes, and
 * that tree goes to the native side with callbacks tied to the menu's root. A pick returns through
 * those callbacks to itemPicked, which finds the item below the root, updates a check mark and
 * sends the item's identifier to its handler channel. The handler map is read under the state's
 * mutex; the menus and the set of windows with a bar rely on the main thread instead.
 */
#include "commands/menu/menu_state.h"

#include <vector>

#include "bridge/json_text.h"
#include "commands/menu/menu_description.h"
#include "host/app_core.h"

namespace tesvine::commands::menu {
namespace {

// A page could share one submenu many times over at every level; this bound keeps what is
// shown small whatever the model holds. Menus are refused before they nest deeper than
// kDeepestMenu (checkNesting), so the depth here only guards the stack.
constexpr int kMostShownItems = 4096;

// The budget is one count for the whole tree, passed by reference and spent depth first. With 2
// left and a menu of A (holding x and y) and B, A and x are shown, y and B are dropped.
void appendNodes(const MenuObject& container, std::vector<platform::MenuNode>& out, int depth,
                 int& budget) {
  for (const auto& item : container.items) {
    if (budget <= 0) return;
    --budget;
    platform::MenuNode node = item->node(/*withItems=*/false);
    if (item->isContainer() && depth < kDeepestMenu) {
      appendNodes(*item, node.items, depth + 1, budget);
    }
    out.push_back(std::move(node));
  }
}

std::vector<platform::MenuNode> nodesOf(const MenuObject& menu) {
  std::vector<platform::MenuNode> nodes;
  int budget = kMostShownItems;
  appendNodes(menu, nodes, 1, budget);
  return nodes;
}

// The callbacks hold weak pointers, so a native menu that outlives the application core or the
// model's menu keeps neither alive, and a late pick does nothing.
platform::MenuEvents eventsFor(AppCore& core, const std::shared_ptr<MenuObject>& root) {
  std::weak_ptr<AppCore> weakCore = core.weak_from_this();
  std::weak_ptr<MenuObject> weakRoot = root;
  platform::MenuEvents events;
  events.activated = [weakCore, weakRoot](std::uint64_t key, bool checked) {
    auto core = weakCore.lock();
    auto root = weakRoot.lock();
    if (core && root) itemPicked(*core, root, key, checked);
  };
  events.quit = [weakCore] {
    if (auto core = weakCore.lock()) core->platform().eventLoop().exit(0);
  };
  return events;
}

struct WindowPair {
  std::string label;
  std::shared_ptr<platform::NativeWindow> window;
  std::shared_ptr<platform::NativeWebView> webview;
  std::string webviewLabel;
};

std::vector<WindowPair> liveWindows(AppCore& core) {
  std::vector<WindowPair> windows;
  {
    // The lock covers only the copying of labels and shared window pointers. It is released before
    // the webviews are looked up and before showMenuBars makes its native calls.
    auto registry = core.windows().lock();
    for (const auto& [label, entry] : *registry) {
      if (!entry.window) continue;
      windows.push_back({label, entry.window, nullptr,
                         entry.webviewLabels.empty() ? label : entry.webviewLabels.front()});
    }
  }
  for (auto& pair : windows) pair.webview = core.nativeWebView(pair.webviewLabel);
  return windows;
}

}  // namespace

MenuState& menuState(AppCore& core) {
  return core.attachments().get<MenuState>();
}

Status checkNesting(const MenuObject& menu) {
  if (menu.levels() <= kDeepestMenu) return okStatus();
  return Error{"menu error: menus may not nest deeper than " + std::to_string(kDeepestMenu) +
               " levels"};
}

Status checkShownNesting(AppCore& core) {
  MenuState& state = menuState(core);
  if (state.appMenu) {
    if (Status nested = checkNesting(*state.appMenu); !nested) return nested;
  }
  for (const auto& [label, menu] : state.windowMenus) {
    if (!menu) continue;
    if (Status nested = checkNesting(*menu); !nested) return nested;
  }
  return okStatus();
}

Status showMenuBars(AppCore& core) {
  platform::NativeMenus* menus = core.platform().menus();
  if (!menus) return Error{"menu error: this system shows no menus"};
  // Checked before the loop, so a menu that is too deep fails the call while every window still
  // has its old bar.
  if (Status nested = checkShownNesting(core); !nested) return nested;
  MenuState& state = menuState(core);
  for (const WindowPair& pair : liveWindows(core)) {
    std::shared_ptr<MenuObject> menu = state.appMenu;
    // An entry overrides the application's menu even when it is null: that window then gets no bar
    // at all.
    if (auto own = state.windowMenus.find(pair.label); own != state.windowMenus.end()) {
      menu = own->second;
    }
    Status shown = okStatus();
    if (menu) {
      const std::vector<platform::MenuNode> nodes = nodesOf(*menu);
      shown = menus->setMenuBar(*pair.window, pair.webview.get(), &nodes, eventsFor(core, menu));
      if (shown) state.windowsWithBar.insert(pair.label);
    } else if (state.windowsWithBar.erase(pair.label) > 0) {
      shown = menus->setMenuBar(*pair.window, pair.webview.get(), nullptr, {});
    }
    if (!shown) return Error{"menu error: " + shown.error()};
  }
  return okStatus();
}

Status showPopup(AppCore& core, const std::string& windowLabel,
                 const std::shared_ptr<MenuObject>& menu,
                 std::optional<platform::PhysicalPosition> at) {
  platform::NativeMenus* menus = core.platform().menus();
  if (!menus) return Error{"menu error: this system shows no menus"};
  if (Status nested = checkNesting(*menu); !nested) return nested;
  auto window = core.nativeWindow(windowLabel);
  // A window that is not found counts as success, with nothing shown.
  if (!window) return okStatus();
  auto webview = core.nativeWebView(windowLabel);
  Status shown = menus->popup(*window, webview.get(), nodesOf(*menu), at, eventsFor(core, menu));
  if (!shown) return Error{"menu error: " + shown.error()};
  return okStatus();
}

void itemPicked(AppCore& core, const std::shared_ptr<MenuObject>& root, std::uint64_t key,
                bool checked) {
  // The item may have left the menu since it was shown; the pick is then dropped.
  std::shared_ptr<MenuObject> item = root->findNumber(key);
  if (!item) return;
  MenuState& state = menuState(core);
  if (item->kind() == MenuKind::Check && item->checked != checked) {
    item->checked = checked;
    // Other windows may show the same item; the bar that was clicked is rebuilt later, not
    // from inside its own signal.
    std::weak_ptr<AppCore> weak = core.weak_from_this();
    (void)core.platform().eventLoop().post([weak] {
      if (auto alive = weak.lock()) (void)showMenuBars(*alive);
    });
  }
  // The channel is copied out under the lock and used after it, so sending does not hold up other
  // users of the handler map. An item with no handler still has its check mark updated above.
  std::optional<bridge::Channel> channel;
  {
    std::lock_guard lock(state.mutex);
    if (auto it = state.handlers.find(item->id()); it != state.handlers.end()) {
      channel = it->second;
    }
  }
  if (channel) (void)channel->send(bridge::ChannelMessage(bridge::dumpJson(item->id())));
}

}  // namespace tesvine::commands::menu
