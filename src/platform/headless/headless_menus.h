#pragma once
// Native menus of the in-process backend: it remembers what it was asked to show, and tests
// pick items through the events it was given.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/native_menu.h"

namespace tesvine::platform::headless {

struct MenuBarRecord {
  std::vector<MenuNode> items;
  MenuEvents events;
  int shown = 0;  // how many times a bar was shown on the window
};

struct PopupRecord {
  std::string windowLabel;
  std::vector<MenuNode> items;
  std::optional<PhysicalPosition> at;
  MenuEvents events;
};

class HeadlessMenus final : public NativeMenus {
 public:
  Status setMenuBar(NativeWindow& window, NativeWebView* webview,
                    const std::vector<MenuNode>* items, MenuEvents events) override;
  Status popup(NativeWindow& window, NativeWebView* webview, const std::vector<MenuNode>& items,
               std::optional<PhysicalPosition> at, MenuEvents events) override;

  // The bar a window shows now; null when it has none.
  const MenuBarRecord* menuBar(const std::string& windowLabel) const;
  const std::vector<PopupRecord>& popups() const { return popups_; }
  // While set, every request fails with the text, as a failing menu service would.
  void fail(std::optional<std::string> message) { failure_ = std::move(message); }

 private:
  std::map<std::string, MenuBarRecord> bars_;
  std::vector<PopupRecord> popups_;
  std::optional<std::string> failure_;
};

}  // namespace tesvine::platform::headless
