/*
 * Checks the native menu bar on a real window, from the menu tree handed to setMenuBar down to the
 * pick that comes back. The fixture builds one submenu with two items, and its handler records
 * each pick in picks_, which the tests read after a command or key has gone in. Commands that are
 * posted need pumpMessages before the result can be checked, while the accelerator hook is called
 * directly. Item keys are the caller's own numbers; commandIdOf maps them to the 16-bit ids that
 * the window system uses.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/windows/win32_native_window.h"
#include "win32_test_support.h"

namespace tesvine::platform::windows {
namespace {

using testing::backend;
using testing::pumpMessages;

MenuNode item(std::uint64_t key, const char* text, MenuItemKind kind = MenuItemKind::Plain) {
  MenuNode node;
  node.key = key;
  node.kind = kind;
  node.text = text;
  return node;
}

class Win32MenuBar : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowDescription description;
    description.title = "menus";
    description.innerSize = {400, 300};
    auto made = backend().createWindow(description, {});
    ASSERT_TRUE(made);
    // The fixture takes ownership from the returned pointer and casts it down, because the tests
    // need the HWND that handle() gives.
    window_.reset(static_cast<Win32NativeWindow*>(made->release()));

    MenuNode file = item(1, "&File", MenuItemKind::Submenu);
    MenuNode save = item(2, "Save");
    save.shortcut = MenuShortcut{true, false, false, "KeyS", "Ctrl+S"};
    file.items.push_back(save);
    file.items.push_back(item(3, "Wrap", MenuItemKind::Check));
    // push_back copies the node, so the children have to be in file before this line; one added to
    // file afterwards would not reach items_.
    items_.push_back(file);
    MenuEvents events;
    events.activated = [this](std::uint64_t key, bool checked) {
      picks_.emplace_back(key, checked);
    };
    ASSERT_TRUE(backend().menus()->setMenuBar(*window_, nullptr, &items_, events));
  }

  // Returns 0 when the window has no item with this key, which the removal tests rely on.
  WORD idOf(std::uint64_t key) const {
    return backend().menus()->commandIdOf(window_->handle(), key);
  }

  std::unique_ptr<Win32NativeWindow> window_;
  std::vector<MenuNode> items_;
  std::vector<std::pair<std::uint64_t, bool>> picks_;
};

TEST_F(Win32MenuBar, ShowsTheItemsWithTheirShortcutText) {
  HMENU bar = GetMenu(window_->handle());
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 1);
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_NE(file, nullptr);
  wchar_t text[64] = {};
  // Position 0 is Save. A tab in a Win32 menu string separates the label from the right-aligned
  // shortcut text.
  GetMenuStringW(file, 0, text, 64, MF_BYPOSITION);
  EXPECT_STREQ(text, L"Save\tCtrl+S");
}

TEST_F(Win32MenuBar, PostedCommandReachesThePickHandlerWithTheItemsKey) {
  const WORD save = idOf(2);
  // Without this check a missing item would post command 0, and the failure would show only later
  // as an absent pick.
  ASSERT_NE(save, 0);
  PostMessageW(window_->handle(), WM_COMMAND, MAKEWPARAM(save, 0), 0);
  pumpMessages();
  ASSERT_EQ(picks_.size(), 1u);
  EXPECT_EQ(picks_[0].first, 2u);

  // A check item flips its mark, in the menu and in what is reported.
  const WORD wrap = idOf(3);
  PostMessageW(window_->handle(), WM_COMMAND, MAKEWPARAM(wrap, 0), 0);
  pumpMessages();
  ASSERT_EQ(picks_.size(), 2u);
  EXPECT_EQ(picks_[1], std::make_pair(std::uint64_t{3}, true));
  HMENU file = GetSubMenu(GetMenu(window_->handle()), 0);
  EXPECT_EQ(GetMenuState(file, wrap, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));

  // An id that no item has is not a pick.
  PostMessageW(window_->handle(), WM_COMMAND, MAKEWPARAM(0x7000, 0), 0);
  pumpMessages();
  EXPECT_EQ(picks_.size(), 2u);
}

TEST_F(Win32MenuBar, ShortcutIsTranslatedByTheLoopsAcceleratorHook) {
  MSG message{};
  message.hwnd = window_->handle();
  message.message = WM_KEYDOWN;
  message.wParam = 'S';
  // Ctrl held: the accelerator table checks the key state.
  BYTE keys[256] = {};
  // The rest of the thread's key state is kept and only Ctrl changes; the high bit, 0x80, marks a
  // key as down.
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  const bool consumed = backend().menus()->translateAccelerator(message);
  // Ctrl is released before any assertion, since a failing ASSERT returns at once and would leave
  // the key down for later tests on this thread.
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  EXPECT_TRUE(consumed);
  // No messages are pumped here, so the pick must have arrived by the time translateAccelerator
  // returned.
  ASSERT_EQ(picks_.size(), 1u);
  EXPECT_EQ(picks_[0].first, 2u);

  // Another window's keys are not this bar's.
  WindowDescription other;
  other.innerSize = {100, 100};
  auto stranger = backend().createWindow(other, {});
  ASSERT_TRUE(stranger);
  message.hwnd = static_cast<Win32NativeWindow&>(**stranger).handle();
  EXPECT_FALSE(backend().menus()->translateAccelerator(message));
}

TEST_F(Win32MenuBar, RemovingTheBarTakesTheMenuAway) {
  ASSERT_TRUE(backend().menus()->setMenuBar(*window_, nullptr, nullptr, {}));
  EXPECT_EQ(GetMenu(window_->handle()), nullptr);
  EXPECT_EQ(idOf(2), 0);
}

// The registry is keyed by the window's handle, which the system hands out again: an entry
// left behind would give a later window this bar's shortcuts and picks.
TEST_F(Win32MenuBar, ADestroyedWindowLeavesNothingInTheRegistry) {
  for (const bool byTheSystem : {true, false}) {
    SCOPED_TRACE(byTheSystem ? "destroyed by the window system" : "its owner ended first");
    // The first round uses the window from the fixture; the second finds window_ empty after the
    // reset below and builds a new one.
    if (!window_) SetUp();
    const HWND gone = window_->handle();
    ASSERT_TRUE(backend().menus()->hasMenuBar(gone));
    if (byTheSystem) {
      // This goes past the C++ object, which stays alive and must notice the loss by clearing its
      // handle.
      DestroyWindow(gone);
      EXPECT_EQ(window_->handle(), nullptr);
    } else {
      window_.reset();
    }
    pumpMessages();
    EXPECT_FALSE(backend().menus()->hasMenuBar(gone));
    EXPECT_EQ(backend().menus()->commandIdOf(gone, 2), 0);
    MSG message{};
    message.hwnd = gone;
    message.message = WM_KEYDOWN;
    message.wParam = 'S';
    EXPECT_FALSE(backend().menus()->translateAccelerator(message));
    EXPECT_TRUE(picks_.empty());
    window_.reset();
    // SetUp appends to items_, so without this the second round would have two File menus.
    items_.clear();
  }
}

}  // namespace
}  // namespace tesvine::platform::windows
