// The whole application, started as the shipped executable starts it, on the Win32 backend
// (windows, screens, menus, the message loop) with a recording web engine in place of
// WebView2: the test plays the page through the call endpoint and reads what reaches it.

#include <windows.h>
// After windows.h.
#include <gtest/gtest.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "commands/path/path_group.h"
#include "context/application_context.h"
#include "context/page_contract.h"
#include "host/app_core.h"
#include "lib/startup.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_native_window.h"
#include "platform/windows/win32_platform.h"
#include "recording_engine.h"
#include "support/url.h"

namespace tesvine::platform::windows {
namespace {

using nlohmann::json;
using testing::RecordingEngine;
using testing::RecordingWebView;

// As built by default it reads as a refusal with a null value, which is what a call that got no
// answer returns.
struct Answer {
  bool ok = false;
  json value;  // the result, or the error value
};

// One event as a script handed it to the page. The name is stored without the contract's prefix.
struct Delivery {
  std::string event;
  json payload;
};

// Gives an empty string when the system has no such folder. The buffer has to be freed whether or
// not the call succeeded, and CoTaskMemFree accepts null.
std::string knownFolder(const KNOWNFOLDERID& id) {
  PWSTR found = nullptr;
  std::string path;
  if (SHGetKnownFolderPath(id, 0, nullptr, &found) == S_OK && found) path = toUtf8(found);
  CoTaskMemFree(found);
  return path;
}

// Goes through char8_t because a path built from plain char on Windows is read in the active code
// page, which would garble names outside ASCII.
std::filesystem::path fromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The same shape the size commands answer with. A rectangle from (40, 30) to (740, 530) gives
// width 700 and height 500.
json sizeOf(const RECT& rect) {
  return {{"width", rect.right - rect.left}, {"height", rect.bottom - rect.top}};
}

// run starts the application and calls the scenario from inside its loop; the helpers then play
// the page by sending calls and reading the scripts evaluated in it. page_, window_ and core_ are
// set only once run is under way, and page_ and window_ are valid only as long as the web view and
// window they point to.
class WholeCore : public ::testing::Test {
 protected:
  // The core goes first, while the platform still exists. A recording web view's destructor calls
  // back into the engine, which was handed to the platform.
  ~WholeCore() override {
    core_.reset();
    platform_.reset();
  }

  // Runs the application to its end; `scenario` runs on the loop once the main web view's
  // first document is in. Whatever window is left afterwards is destroyed, which ends the
  // run as the last window's end does. Answers the exit code.
  int run(const std::function<void()>& scenario) {
    auto engine = std::make_unique<RecordingEngine>();
    // Kept before the engine is moved into the platform, since the tests have no other way to
    // reach it afterwards.
    engine_ = engine.get();
    platform_ = std::make_unique<Win32Platform>(std::move(engine));
    // Has to be set before the application starts. The engine empties this handler as it calls it,
    // so only the first web view that gets ready starts the scenario.
    engine_->onReady = [this, scenario](RecordingWebView& view) {
      page_ = &view;
      window_ = view.parent();
      scenario();
      // A failed ASSERT in the scenario returns from the scenario alone, so this clean-up still
      // runs and the run can end. The exit request after it does not replace a code already set by
      // the last window's end.
      if (IsWindow(window_)) DestroyWindow(window_);
      // Only reached when the last window's end did not end the run.
      loop().exit(kNotEnded);
    };
    RunOptions options;
    // Shares ownership of the core, which gives the helpers the registries and the invoke key and
    // keeps the core alive after the run returns.
    options.onCoreCreated = [this](const std::shared_ptr<AppCore>& core) { core_ = core; };
    return runApplication(*platform_, options);
  }

  Win32EventLoop& loop() { return platform_->eventLoop(); }

  // Lets the loop run until `done` holds. The bound only turns a lost answer into a
  // failure instead of a hang.
  bool pumpUntil(const std::function<bool()>& done) {
    // At most 1500 waits of 20 ms, so about 30 seconds with no messages at all; arriving messages
    // use rounds up faster. The condition is evaluated several times per round and must have no
    // side effects.
    for (int round = 0; round < 1500 && !done(); ++round) {
      // The scenario is itself running on this loop, so nothing posted or answered later arrives
      // unless it is pumped from here.
      loop().pumpPending();
      if (done()) break;
      // MWMO_INPUTAVAILABLE makes the wait return for input that is already in the queue, even if
      // an earlier call has seen it; without the flag such input could sit there until the
      // timeout.
      MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    return done();
  }

  // The page's origin: the scheme and host of the document the web view shows.
  std::string origin() const {
    // url() returns by value; binding it to a const reference keeps the string alive for the next
    // line.
    const std::string& url = page_->url();
    return url.substr(0, url.find('/', url.find("//") + 2));
  }

  // A call as the page scripts post it to the call endpoint, answered through the loop.
  Answer call(const std::string& command, const json& body = json::object()) {
    HttpRequest request;
    request.method = "POST";
    // Command names contain a colon and a bar, so they are encoded to travel as a single path
    // segment.
    request.url = "http://ipc.localhost/" + percentEncodeComponent(command);
    // The two callback numbers are fixed, as the answer is read from the response and not from a
    // callback. The invoke key must be the running core's own.
    request.headers = {{"Content-Type", "application/json"},
                       {"Origin", origin()},
                       {std::string(contract::kCallbackHeader), "1"},
                       {std::string(contract::kErrorHeader), "2"},
                       {std::string(contract::kInvokeKeyHeader), core_->invokeKey()}};
    const std::string text = body.dump();
    request.body = std::vector<std::uint8_t>(text.begin(), text.end());
    // Shared with the answer callback: an answer that comes after the wait was given up still
    // writes into living storage, not into a finished stack frame.
    auto response = std::make_shared<std::optional<HttpResponse>>();
    page_->events.schemeRequest(std::string(contract::kIpcScheme), std::move(request),
                                [response](HttpResponse given) { *response = std::move(given); });
    if (!pumpUntil([&] { return response->has_value(); })) {
      ADD_FAILURE() << command << " was never answered";
      // ADD_FAILURE does not leave the function, and ASSERT cannot be used where a value is
      // returned, so a default answer is handed back.
      return {};
    }
    const HttpResponse& answer = **response;
    // A missing status header gives null and counts as a refusal.
    const std::string* status = findHeader(answer.headers, contract::kAnswerStatusHeader);
    return {status && *status == "ok",
            json::parse(std::string(answer.body.begin(), answer.body.end()))};
  }

  // For calls that should succeed. A refusal is recorded as a failure with the command, body and
  // error, and the scenario goes on with the error value in place of a result.
  json ok(const std::string& command, const json& body = json::object()) {
    Answer answer = call(command, body);
    EXPECT_TRUE(answer.ok) << command << " " << body.dump() << ": " << answer.value.dump();
    return answer.value;
  }

  // Subscribes the main window to an event under its full, prefixed name. The number returned
  // identifies the listener and is needed to remove it again.
  std::uint32_t listen(std::string_view suffix, std::uint32_t handler) {
    return ok("plugin:event|listen",
              {{"event", std::string(contract::kEventPrefix) + std::string(suffix)},
               {"target", {{"kind", "Window"}, {"label", "main"}}},
               {"handler", handler}})
        .get<std::uint32_t>();
  }

  // The events delivered to the page from script `from` on.
  std::vector<Delivery> deliveries(std::size_t from, std::string_view only = {}) const {
    // The first group is the event name, the second the payload. The payload match is greedy, so
    // it runs to the last closing brace followed by the listener list, and braces inside the JSON
    // do not cut it short. Compiled once, as it is static.
    static const std::regex kDelivery(R"(deliver\(\{ event: '([^']*)', payload: (.*) \}, \[)");
    std::vector<Delivery> found;
    // Callers note the number of evaluated scripts before they act and pass it as `from`, which
    // leaves out whatever was delivered earlier.
    for (std::size_t i = from; i < page_->evaluated.size(); ++i) {
      std::smatch match;
      // Other scripts, such as command callbacks, are evaluated in the same page and are skipped
      // here.
      if (!std::regex_search(page_->evaluated[i], match, kDelivery)) continue;
      std::string event = match[1];
      const std::string prefix(contract::kEventPrefix);
      if (event.starts_with(prefix)) event.erase(0, prefix.size());
      // Compared after the prefix is gone, so filters use the short names, as listen does.
      if (!only.empty() && event != only) continue;
      found.push_back({event, json::parse(match[2].str())});
    }
    return found;
  }

  // Text for failure messages, for example: delivered: move={"x":40,"y":30}. With no events only
  // the first word remains.
  static std::string describe(const std::vector<Delivery>& seen) {
    std::string text = "delivered:";
    for (const Delivery& delivery : seen)
      text += " " + delivery.event + "=" + delivery.payload.dump();
    return text;
  }

  // Counts scripts, not occurrences, over the whole run. Callers therefore search for text that is
  // specific to one delivery.
  std::size_t scriptsMentioning(const std::string& text) const {
    std::size_t count = 0;
    for (const auto& script : page_->evaluated) {
      if (script.find(text) != std::string::npos) ++count;
    }
    return count;
  }

  // An unknown label or a window of another type throws. The registry's guard is released on
  // return, so the reference is good only while the window stays registered.
  Win32NativeWindow& nativeWindow(const std::string& label = "main") {
    auto registry = core_->windows().lock();
    return dynamic_cast<Win32NativeWindow&>(*registry->at(label).window);
  }

  // Differs from the 0 the tests expect, so a run that the last window did not end shows up in the
  // exit code.
  static constexpr int kNotEnded = 77;

  std::unique_ptr<Win32Platform> platform_;
  RecordingEngine* engine_ = nullptr;
  std::shared_ptr<AppCore> core_;
  RecordingWebView* page_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(WholeCore, TheMainWindowsWebViewGetsTheWindowsScriptsAndSchemes) {
  EXPECT_EQ(run([&] {
              const WebViewDescription& description = page_->description;
              EXPECT_EQ(description.label, "main");
              // The page is the hosted application, not a document of the host's own.
              EXPECT_EQ(description.url, core_->webviews().lock()->at("main").url);
              EXPECT_TRUE(description.url.starts_with("https://") ||
                          description.url.starts_with("http://"))
                  << description.url;
              // Scripts rendered for this system: the path separators are Windows ones.
              const std::string windowsPath = commands::PathGroup().initScript({"windows", "http"});
              // If both systems got the same script, finding it below would prove nothing about
              // which one it was rendered for.
              ASSERT_NE(windowsPath, commands::PathGroup().initScript({"linux", "http"}));
              EXPECT_TRUE(std::any_of(
                  description.startScripts.begin(), description.startScripts.end(),
                  [&](const StartScript& script) { return script.source == windowsPath; }));
              // Without this scheme the page would have no endpoint to post its calls to.
              EXPECT_NE(std::find(description.customSchemes.begin(),
                                  description.customSchemes.end(), contract::kIpcScheme),
                        description.customSchemes.end());
              // The profile folder lies below the user's local application data.
              ASSERT_TRUE(description.profileDirectory);
              // Built from the system's own answer instead of an environment variable, and
              // compared as a path.
              EXPECT_EQ(*description.profileDirectory,
                        std::filesystem::path(toWide(knownFolder(FOLDERID_LocalAppData))) /
                            "com.tesvine.app");
            }),
            0);
}

// Each command's answer is compared with a direct question to the window system about the same
// handle, so the test depends on no particular screen, size or scaling.
TEST_F(WholeCore, WindowAndScreenQueriesAnswerWhatTheWindowSystemSays) {
  EXPECT_EQ(
      run([&] {
        RECT client{};
        GetClientRect(window_, &client);
        EXPECT_EQ(ok("plugin:window|inner_size"), sizeOf(client));
        RECT outer{};
        GetWindowRect(window_, &outer);
        EXPECT_EQ(ok("plugin:window|outer_size"), sizeOf(outer));
        EXPECT_EQ(ok("plugin:window|outer_position"), (json{{"x", outer.left}, {"y", outer.top}}));
        // Inner position means the top left corner of the client area, so the client point (0, 0)
        // is translated to screen coordinates.
        POINT origin{0, 0};
        ClientToScreen(window_, &origin);
        EXPECT_EQ(ok("plugin:window|inner_position"), (json{{"x", origin.x}, {"y", origin.y}}));
        wchar_t title[256] = {};
        GetWindowTextW(window_, title, 256);
        EXPECT_EQ(ok("plugin:window|title"), toUtf8(title));
        // The cast comes before the division: 144 DPI over 96 gives 1.5, where whole numbers would
        // give 1.
        EXPECT_EQ(ok("plugin:window|scale_factor"),
                  static_cast<double>(GetDpiForWindow(window_)) / USER_DEFAULT_SCREEN_DPI);
        // The comparison turns a BOOL into a bool, so that the JSON value is true or false and not
        // a number.
        EXPECT_EQ(ok("plugin:window|is_visible"), IsWindowVisible(window_) != FALSE);
        EXPECT_EQ(ok("plugin:window|is_maximized"), IsZoomed(window_) != FALSE);

        json monitors = ok("plugin:window|available_monitors");
        ASSERT_TRUE(monitors.is_array());
        EXPECT_EQ(monitors.size(), static_cast<std::size_t>(GetSystemMetrics(SM_CMONITORS)));
        json primary = ok("plugin:window|primary_monitor");
        ASSERT_TRUE(primary.is_object()) << primary;
        // Windows places the primary monitor's top left corner at the origin of the virtual
        // screen.
        EXPECT_EQ(primary["position"], (json{{"x", 0}, {"y", 0}}));
        EXPECT_EQ(primary["size"], (json{{"width", GetSystemMetrics(SM_CXSCREEN)},
                                         {"height", GetSystemMetrics(SM_CYSCREEN)}}));
        MONITORINFO info{};
        // GetMonitorInfoW reads the size to tell which structure it was given and fails if it is
        // not set.
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &info);
        json current = ok("plugin:window|current_monitor");
        ASSERT_TRUE(current.is_object()) << current;
        EXPECT_EQ(current["position"],
                  (json{{"x", info.rcMonitor.left}, {"y", info.rcMonitor.top}}));
        // The work area is the monitor less the task bar and similar bars, so it can be smaller
        // than the monitor itself.
        EXPECT_EQ(current["workArea"]["size"], sizeOf(info.rcWork));
        // The primary monitor starts at (0, 0), so the point (1, 1) lies on it.
        EXPECT_EQ(ok("plugin:window|monitor_from_point", {{"x", 1}, {"y", 1}}), primary);
        // Refused by the built-in permission set, on this backend as on any other.
        Answer refused = call("plugin:window|set_title", {{"value", "x"}});
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.value, "Command plugin:window|set_title not allowed by ACL");
      }),
      0);
}

TEST_F(WholeCore, PathAppImageAndResourceCommandsOnTheSystemsFolders) {
  EXPECT_EQ(
      run([&] {
        const std::string local = knownFolder(FOLDERID_LocalAppData);
        const std::string roaming = knownFolder(FOLDERID_RoamingAppData);
        const std::string documents = knownFolder(FOLDERID_Documents);
        // Wine makes these three folders in its prefix.
        for (const std::string& folder : {local, roaming, documents}) {
          SCOPED_TRACE(folder);
          EXPECT_TRUE(fromUtf8(folder).is_absolute());
          EXPECT_TRUE(std::filesystem::is_directory(fromUtf8(folder)));
        }
        // Each row is the directory number sent, an optional path to append, and the folder
        // expected. Several numbers share a folder; others add the identifier below it.
        const struct {
          int directory;
          std::optional<std::string> path;
          std::string expected;
        } cases[] = {
            {2, std::nullopt, local},
            {3, std::nullopt, roaming},
            {4, std::nullopt, roaming},
            {5, std::nullopt, local},
            {6, std::nullopt, documents},
            {6, "notes\\a.txt", documents + "\\notes\\a.txt"},
            {14, "x", roaming + "\\com.tesvine.app\\x"},
            {15, std::nullopt, local + "\\com.tesvine.app"},
            {17, std::nullopt, local + "\\com.tesvine.app\\logs"},
            {1, std::nullopt, knownFolder(FOLDERID_Music)},
            {18, std::nullopt, knownFolder(FOLDERID_Desktop)},
            {21, std::nullopt, knownFolder(FOLDERID_Profile)},
        };
        for (const auto& c : cases) {
          SCOPED_TRACE(std::to_string(c.directory) + " " + c.path.value_or("(no path)"));
          // An unknown system folder would leave the expected text empty or starting with a
          // backslash. Stopping here tells that apart from a wrong answer by the command.
          ASSERT_FALSE(c.expected.empty() || c.expected.starts_with("\\"))
              << "the system gave no folder";
          json body = {{"directory", c.directory}};
          // The key is left out when there is no path, instead of being sent as null.
          if (c.path) body["path"] = *c.path;
          EXPECT_EQ(ok("plugin:path|resolve_directory", body), c.expected);
        }
        // The temporary folder, without the separator the system ends it with.
        wchar_t temp[MAX_PATH + 2] = {};
        // GetTempPathW returns the number of characters written, which becomes the string's
        // length. The call fills the buffer before the string is built from it.
        std::wstring tempFolder(temp, GetTempPathW(MAX_PATH + 2, temp));
        if (tempFolder.ends_with(L'\\')) tempFolder.pop_back();
        EXPECT_EQ(ok("plugin:path|resolve_directory", {{"directory", 12}}), toUtf8(tempFolder));
        // The executable's folder keeps every path inside it.
        wchar_t exe[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        const std::string exeFolder = toUtf8(std::filesystem::path(exe).parent_path().wstring());
        // The step up is replaced by a folder name: ..\a becomes _up_\a below the executable's
        // folder.
        EXPECT_EQ(ok("plugin:path|resolve_directory", {{"directory", 11}, {"path", "..\\a"}}),
                  exeFolder + "\\_up_\\a");
        Answer unknown = call("plugin:path|resolve_directory", {{"directory", 19}});
        EXPECT_FALSE(unknown.ok);
        EXPECT_EQ(unknown.value, "unknown path");
        EXPECT_EQ(ok("plugin:path|join", {{"paths", {"a", "b", "c.txt"}}}), "a\\b\\c.txt");

        const AppConfiguration& configuration = core_->context().configuration;
        EXPECT_EQ(ok("plugin:app|name"), configuration.productName.value_or(""));
        EXPECT_EQ(ok("plugin:app|version"), configuration.version.value_or(""));
        EXPECT_EQ(ok("plugin:app|identifier"), "com.tesvine.app");

        // Two pixels by one at four bytes each, so eight values.
        const json pixels = {1, 2, 3, 4, 5, 6, 7, 8};
        json rid = ok("plugin:image|new", {{"rgba", pixels}, {"width", 2}, {"height", 1}});
        ASSERT_TRUE(rid.is_number_unsigned()) << rid;
        EXPECT_EQ(ok("plugin:image|rgba", {{"rid", rid}}), pixels);
        EXPECT_EQ(ok("plugin:image|size", {{"rid", rid}}), (json{{"width", 2}, {"height", 1}}));
        EXPECT_EQ(ok("plugin:resources|close", {{"rid", rid}}), nullptr);
        // The first close removed the resource, so the same id is now refused.
        Answer again = call("plugin:resources|close", {{"rid", rid}});
        EXPECT_FALSE(again.ok);
        EXPECT_EQ(again.value,
                  "The resource id " + std::to_string(rid.get<std::uint32_t>()) + " is invalid.");
      }),
      0);
}

// Picks the item in both ways, by command and by shortcut, and expects each to reach the item's
// own channel once.
TEST_F(WholeCore, AMenuItemPickedInTheWindowReachesItsChannel) {
  EXPECT_EQ(run([&] {
              json item =
                  ok("plugin:menu|new",
                     {{"kind", "MenuItem"},
                      {"options", {{"id", "save"}, {"text", "Save"}, {"accelerator", "Ctrl+K"}}},
                      {"handler", "__CHANNEL__:77"}});
              // item[0] is the new item's resource id. As it is not a string, the inner braces
              // form an id and kind pair and not an object member.
              json bar = ok("plugin:menu|new", {{"kind", "Menu"},
                                                {"options", {{"items", {{item[0], "MenuItem"}}}}},
                                                {"handler", "__CHANNEL__:78"}});
              EXPECT_EQ(ok("plugin:menu|set_as_window_menu", {{"rid", bar[0]}}), nullptr);

              HMENU menu = GetMenu(window_);
              ASSERT_NE(menu, nullptr);
              ASSERT_EQ(GetMenuItemCount(menu), 1);
              wchar_t text[64] = {};
              GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
              // A tab separates the label from the shortcut; Windows draws what follows it in a
              // column of its own.
              EXPECT_STREQ(text, L"Save\tCtrl+K");

              // Picked with the mouse: the window system sends the item's command.
              const UINT id = GetMenuItemID(menu, 0);
              // The low word carries the item's id; a zero high word and a zero last argument mark
              // the command as coming from a menu.
              PostMessageW(window_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
              // The index counts the messages sent on the channel, so the pick and the shortcut
              // give different texts and each can be expected exactly once.
              const std::string first = R"(runCallback(77, { message: "save", index: 0 }))";
              EXPECT_TRUE(pumpUntil([&] { return scriptsMentioning(first) == 1; }));

              // Its shortcut, through the loop's accelerator hook.
              BYTE keys[256] = {};
              // SetKeyboardState replaces the whole table, so the current state is read first and
              // only Ctrl is changed.
              GetKeyboardState(keys);
              // The high bit marks a key as held down; the accelerator lookup asks for this state,
              // as the posted message names only the K.
              keys[VK_CONTROL] = 0x80;
              SetKeyboardState(keys);
              PostMessageW(window_, WM_KEYDOWN, 'K', 0);
              const std::string second = R"(runCallback(77, { message: "save", index: 1 }))";
              EXPECT_TRUE(pumpUntil([&] { return scriptsMentioning(second) == 1; }));
              // Releases Ctrl again, so that later input on this thread is not taken for a
              // shortcut.
              keys[VK_CONTROL] = 0;
              SetKeyboardState(keys);
              // The menu has a channel too, but a pick goes to the item's handler alone.
              EXPECT_EQ(scriptsMentioning("runCallback(78,"), 0u);
            }),
            0);
}

// The user's app theme as the registry holds it, put back as it was at the end.
class ThemeValue {
 public:
  // Only a DWORD is accepted. If the value is missing or cannot be read, had_ stays false and the
  // destructor removes the value.
  ThemeValue() {
    DWORD size = sizeof saved_;
    had_ = RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_DWORD, nullptr, &saved_,
                        &size) == ERROR_SUCCESS;
  }
  // Also runs when a failed ASSERT leaves the scenario early, so the user's setting does not stay
  // switched.
  ~ThemeValue() {
    if (had_) {
      set(saved_);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
    }
  }
  // The test writes 0 for dark and 1 for light. This changes the registry only; windows have to be
  // told separately.
  bool set(DWORD value) {
    return RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &value, sizeof value) ==
           ERROR_SUCCESS;
  }

 private:
  static constexpr const wchar_t* kKey =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  static constexpr const wchar_t* kValue = L"AppsUseLightTheme";
  DWORD saved_ = 1;
  bool had_ = false;
};

TEST_F(WholeCore, WindowHappeningsReachThePageAsEvents) {
  EXPECT_EQ(
      run([&] {
        for (const char* suffix : {"resize", "move", "focus", "blur", "theme-changed"}) {
          listen(suffix, 5);
        }
        std::size_t from = page_->evaluated.size();
        // SetWindowPos sends its messages before it returns, so the deliveries can be read without
        // pumping. 700 by 500 is the outer size, which is why the payload is compared with the
        // client rectangle.
        SetWindowPos(window_, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT client{};
        GetClientRect(window_, &client);
        auto seen = deliveries(from, "resize");
        ASSERT_FALSE(seen.empty()) << describe(deliveries(from));
        // One change may be reported more than once, so the last event is the one that must match.
        EXPECT_EQ(seen.back().payload, sizeOf(client));

        from = page_->evaluated.size();
        SetWindowPos(window_, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        seen = deliveries(from, "move");
        ASSERT_FALSE(seen.empty()) << describe(deliveries(from));
        RECT outer{};
        GetWindowRect(window_, &outer);
        EXPECT_EQ(seen.back().payload, (json{{"x", outer.left}, {"y", outer.top}}));

        // Focus leaves the window and comes back.
        SetFocus(window_);
        // Counted after the window has taken the focus, so that this first gain is not mistaken
        // for the return.
        from = page_->evaluated.size();
        // With null, no window has the keyboard focus, and the window that had it is told of the
        // loss.
        SetFocus(nullptr);
        SetFocus(window_);
        seen = deliveries(from);
        const auto blur = std::find_if(seen.begin(), seen.end(),
                                       [](const Delivery& d) { return d.event == "blur"; });
        ASSERT_NE(blur, seen.end()) << describe(seen);
        // The search starts at the blur, so a focus event from before it does not count.
        EXPECT_TRUE(std::any_of(blur, seen.end(), [](const Delivery& d) {
          return d.event == "focus";
        })) << describe(seen);
        EXPECT_EQ(seen.back().event, "focus") << describe(seen);
        EXPECT_EQ(ok("plugin:window|is_focused"), true);

        // The user switches the app theme: the title bar follows it and the page hears of it.
        ThemeValue theme;
        const std::string before = ok("plugin:window|theme").get<std::string>();
        // Goes to the opposite theme and then back, so both rounds are real changes whatever the
        // machine started with. From dark, the rounds are light and then dark.
        for (const std::string& wanted :
             {std::string(before == "dark" ? "light" : "dark"), before}) {
          SCOPED_TRACE(wanted);
          ASSERT_TRUE(theme.set(wanted == "dark" ? 0 : 1));
          from = page_->evaluated.size();
          // SendMessageW returns once the window has handled the message, so theme and deliveries
          // can be checked at once.
          SendMessageW(window_, WM_SETTINGCHANGE, 0,
                       reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
          EXPECT_EQ(nativeWindow().theme(), wanted == "dark" ? Theme::Dark : Theme::Light);
          EXPECT_EQ(ok("plugin:window|theme"), wanted);
          // Wine passes on the X server's own focus and geometry happenings whenever they
          // come, so only the theme's events are counted here.
          seen = deliveries(from, "theme-changed");
          ASSERT_EQ(seen.size(), 1u) << describe(deliveries(from));
          EXPECT_EQ(seen[0].payload, wanted);
          // Told again without a change, the window has nothing to report.
          from = page_->evaluated.size();
          SendMessageW(window_, WM_SETTINGCHANGE, 0,
                       reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
          EXPECT_TRUE(deliveries(from, "theme-changed").empty()) << describe(deliveries(from));
        }
      }),
      0);
}

// A page listening for the close request holds the window open. Once the listener is removed, the
// same message closes the window, and as the last one it ends the run with 0.
TEST_F(WholeCore, AHeldCloseRequestReachesThePageAndTheNextOneEndsTheRun) {
  // Lives outside the scenario and starts false, so a scenario that stops early also fails the
  // check after the run.
  bool closed = false;
  EXPECT_EQ(run([&] {
              const std::uint32_t listener = listen("close-requested", 9);
              std::size_t from = page_->evaluated.size();
              PostMessageW(window_, WM_CLOSE, 0, 0);
              EXPECT_TRUE(pumpUntil([&] { return !deliveries(from).empty(); }));
              auto seen = deliveries(from);
              ASSERT_EQ(seen.size(), 1u);
              EXPECT_EQ(seen[0].event, "close-requested");
              EXPECT_TRUE(IsWindow(window_));

              // Removal takes the full event name together with the id that listen returned.
              ok("plugin:event|unlisten",
                 {{"event", std::string(contract::kEventPrefix) + "close-requested"},
                  {"eventId", listener}});
              PostMessageW(window_, WM_CLOSE, 0, 0);
              // Only the window handle is asked here. The page's web view goes with its window, so
              // helpers that read page_ are no longer usable.
              closed = pumpUntil([&] { return !IsWindow(window_); });
              EXPECT_TRUE(core_->windows().lock()->empty());
            }),
            0);
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace tesvine::platform::windows
