/*
 * Stores menu requests instead of showing them: one current bar per window label, and a growing
 * list of popups. Both requests check the set failure first, so a failing one leaves the records
 * untouched.
 */
#include "platform/headless/headless_menus.h"

#include "platform/headless/headless_native.h"

namespace tesvine::platform::headless {
namespace {

std::string labelOf(NativeWindow& window) {
  auto* headless = dynamic_cast<HeadlessWindow*>(&window);
  return headless ? headless->record()->description.label : std::string();
}

}  // namespace

Status HeadlessMenus::setMenuBar(NativeWindow& window, NativeWebView*,
                                 const std::vector<MenuNode>* items, MenuEvents events) {
  if (failure_) return Error{*failure_};
  const std::string label = labelOf(window);
  if (!items) {
    bars_.erase(label);
    return okStatus();
  }
  // Showing again reuses the record, so the count grows; removing the bar erases it, and the next
  // one starts again at 1.
  MenuBarRecord& bar = bars_[label];
  bar.items = *items;
  bar.events = std::move(events);
  ++bar.shown;
  return okStatus();
}

Status HeadlessMenus::popup(NativeWindow& window, NativeWebView*,
                            const std::vector<MenuNode>& items, std::optional<PhysicalPosition> at,
                            MenuEvents events) {
  if (failure_) return Error{*failure_};
  popups_.push_back({labelOf(window), items, at, std::move(events)});
  return okStatus();
}

// The pointer stays good until that window's bar is removed, as map entries don't move.
const MenuBarRecord* HeadlessMenus::menuBar(const std::string& windowLabel) const {
  auto it = bars_.find(windowLabel);
  return it == bars_.end() ? nullptr : &it->second;
}

}  // namespace tesvine::platform::headless
