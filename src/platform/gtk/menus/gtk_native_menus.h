#pragma once

#include "platform/native_menu.h"

namespace tesvine::platform::gtk {

// Menu bars above the web view and pop-up menus, as GTK menus. A window's bar lives in a
// vertical box that takes the web view's place the first time a bar is shown; its
// shortcuts go through an accelerator group of the window, which GTK consults before the
// focused widget sees a key, so they fire while the page has the focus.
class GtkNativeMenus final : public NativeMenus {
 public:
  Status setMenuBar(NativeWindow& window, NativeWebView* webview,
                    const std::vector<MenuNode>* items, MenuEvents events) override;
  Status popup(NativeWindow& window, NativeWebView* webview, const std::vector<MenuNode>& items,
               std::optional<PhysicalPosition> at, MenuEvents events) override;
};

}  // namespace tesvine::platform::gtk
