// The whole application on the Win32 backend, its web view the WebView2 binding's on the
// recording runtime, for what the web view does inside its window: the window's menu
// shortcuts while the page has the keys, and dropped files, which are the host's.

#include <windows.h>
// After windows.h.
#include <gtest/gtest.h>
#include <ole2.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app_on_fake_runtime.h"
#include "commands/event/builtin_events.h"
#include "context/page_contract.h"
#include "fake_runtime.h"
#include "file_drop_data.h"
#include "host/app_core.h"
#include "lib/startup.h"
#include "platform/windows/webview2/webview2_engine.h"
#include "platform/windows/win32_native_window.h"
#include "platform/windows/win32_platform.h"

namespace tesvine::platform::windows::webview2 {
namespace {

using fake::FakeRuntime;
using fake::FakeWebView;
using nlohmann::json;
using testing::FileData;

class WebViewInWindow : public AppOnFakeRuntime {
 protected:
  // Runs the application to its end; `scenario` runs once the main web view's first document
  // is in, and the window is destroyed after it. Answers the exit code.
  int run(const std::function<void()>& scenario) {
    auto runtime = std::make_unique<FakeRuntime>();
    runtime_ = runtime.get();
    runtime_->plan().loadsOnNavigate = true;
    platform_ = std::make_unique<Win32Platform>(makeWebView2Engine(std::move(runtime)));
    runtime_->onLoaded = [this, scenario](const std::string&) {
      if (started_) return;
      started_ = true;
      {
        auto registry = core_->windows().lock();
        window_ = dynamic_cast<Win32NativeWindow&>(*registry->at("main").window).handle();
      }
      scenario();
      if (IsWindow(window_)) DestroyWindow(window_);
    };
    RunOptions options;
    options.onCoreCreated = [this](const std::shared_ptr<AppCore>& core) { core_ = core; };
    return runApplication(*platform_, options);
  }

  std::size_t scriptsMentioning(const std::string& text) {
    std::size_t count = 0;
    for (const auto& script : recording().evaluated) {
      if (script.find(text) != std::string::npos) ++count;
    }
    return count;
  }
};

// The modifier keys as the keyboard holds them while a key goes down; released at the end.
class HeldModifiers {
 public:
  explicit HeldModifiers(std::vector<BYTE> keys) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    for (BYTE key : keys) state[key] = 0x80;
    SetKeyboardState(state);
  }
  ~HeldModifiers() {
    BYTE state[256] = {};
    GetKeyboardState(state);
    for (BYTE key : {VK_CONTROL, VK_MENU, VK_SHIFT}) state[key] = 0;
    SetKeyboardState(state);
  }
  HeldModifiers(const HeldModifiers&) = delete;
  HeldModifiers& operator=(const HeldModifiers&) = delete;
};

TEST_F(WebViewInWindow, ShortcutsReachTheirMenuItemsWhileThePageHasTheKeys) {
  EXPECT_EQ(
      run([&] {
        EXPECT_TRUE(recording().called("Controller.add_AcceleratorKeyPressed"));
        json save =
            call("plugin:menu|new",
                 {{"kind", "MenuItem"},
                  {"options", {{"id", "save"}, {"text", "Save"}, {"accelerator", "Ctrl+K"}}},
                  {"handler", "__CHANNEL__:77"}});
        json open = call("plugin:menu|new",
                         {{"kind", "MenuItem"},
                          {"options", {{"id", "open"}, {"text", "Open"}, {"accelerator", "Alt+L"}}},
                          {"handler", "__CHANNEL__:79"}});
        json bar = call("plugin:menu|new",
                        {{"kind", "Menu"},
                         {"options", {{"items", {{save[0], "MenuItem"}, {open[0], "MenuItem"}}}}},
                         {"handler", "__CHANNEL__:78"}});
        ASSERT_EQ(call("plugin:menu|set_as_window_menu", {{"rid", bar[0]}}), nullptr);

        struct Case {
          const char* name;
          COREWEBVIEW2_KEY_EVENT_KIND kind;
          UINT key;
          std::vector<BYTE> modifiers;
          const char* picked;  // the item's pick as its channel gets it; null: none
        };
        const std::vector<Case> cases{
            {"the item's shortcut",
             COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN,
             'K',
             {VK_CONTROL},
             R"(runCallback(77, { message: "save", index: 0 }))"},
            {"a shortcut with Alt, a system key",
             COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN,
             'L',
             {VK_MENU},
             R"(runCallback(79, { message: "open", index: 0 }))"},
            {"the shortcut's key going up",
             COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP,
             'K',
             {VK_CONTROL},
             nullptr},
            {"the key without its modifier",
             COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN,
             'K',
             {},
             nullptr},
            {"a key no menu holds",
             COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN,
             'J',
             {VK_CONTROL},
             nullptr},
            {"the item's shortcut again",
             COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN,
             'K',
             {VK_CONTROL},
             R"(runCallback(77, { message: "save", index: 1 }))"},
        };
        for (const Case& c : cases) {
          SCOPED_TRACE(c.name);
          const std::size_t picksBefore =
              scriptsMentioning("runCallback(77,") + scriptsMentioning("runCallback(79,");
          bool handled = false;
          {
            HeldModifiers held(c.modifiers);
            handled = page().pressKey(c.kind, c.key);
          }
          // Handled only when an item took it; any other key stays the page's.
          EXPECT_EQ(handled, c.picked != nullptr);
          if (c.picked) {
            const std::string picked = c.picked;
            EXPECT_TRUE(pumpUntil([&] { return scriptsMentioning(picked) == 1; }));
          } else {
            settle();
            EXPECT_EQ(scriptsMentioning("runCallback(77,") + scriptsMentioning("runCallback(79,"),
                      picksBefore);
          }
        }
        EXPECT_EQ(scriptsMentioning("runCallback(78,"), 0u);
      }),
      0);
}

// The drop target OLE gives a drag over `window`: the first one registered on it or on a
// window it lies in. No drag can be synthesised under Wine, so the test plays the system's
// part, reading the registration where OLE keeps it.
IDropTarget* dropTargetOver(HWND window) {
  for (HWND at = window; at; at = GetParent(at)) {
    if (auto* target = static_cast<IDropTarget*>(GetPropW(at, L"OleDropTargetInterface"))) {
      return target;
    }
  }
  return nullptr;
}

TEST_F(WebViewInWindow, FilesDroppedOnInputWindowsMadeAfterTheLoadReachTheHostNotThePage) {
  EXPECT_EQ(run([&] {
              // The runtime itself opens no dropped file and hands none to the page.
              EXPECT_TRUE(recording().called("Controller.put_AllowExternalDrop(false)"));
              call("plugin:event|listen",
                   {{"event", std::string(contract::kEventPrefix) +
                                  std::string(commands::event::builtin::kDragDrop)},
                    {"target", {{"kind", "Window"}, {"label", "main"}}},
                    {"handler", 5}});

              // Input windows the runtime makes later, one inside the other, each with a target of
              // its own.
              HWND input = page().makeInputWindow();
              ASSERT_NE(input, nullptr);
              HWND inner = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50,
                                           input, nullptr, GetModuleHandleW(nullptr), nullptr);
              ASSERT_NE(inner, nullptr);
              HWND another = page().makeInputWindow();
              ASSERT_NE(another, nullptr);
              settle();

              int dropped = 0;
              for (HWND over : {input, inner, another}) {
                IDropTarget* target = dropTargetOver(over);
                ASSERT_NE(target, nullptr);
                RECT area{};
                GetWindowRect(over, &area);
                const POINTL at{area.left + 5, area.top + 5};
                const std::wstring path =
                    L"C:\\users\\me\\drop " + std::to_wstring(++dropped) + L".txt";
                FileData files({path});
                DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
                target->DragEnter(&files, 0, at, &effect);
                target->Drop(&files, 0, at, &effect);
                EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
                const std::string delivered =
                    "C:\\\\users\\\\me\\\\drop " + std::to_string(dropped) + ".txt";
                EXPECT_TRUE(pumpUntil([&] { return scriptsMentioning(delivered) > 0; }))
                    << "no drag-drop event for " << delivered;
              }
              EXPECT_EQ(recording().pageDrags, 0);
            }),
            0);
}

}  // namespace
}  // namespace tesvine::platform::windows::webview2
