/*
 * Checks start-up on a machine that has no webview runtime, along with the backend's fixed facts
 * about its platform. Creating a webview there blocks in a modal dialog, so a thread timer set
 * beforehand fires inside the dialog's loop, records what is shown in seen and presses OK. Only
 * then does createWebView return its error, and the test compares both.
 */
#include <windows.h>
// After windows.h.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/missing_runtime_dialog.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_native_window.h"
#include "win32_test_support.h"

namespace tesvine::platform::windows {
namespace {

using testing::backend;

struct DialogSeen {
  std::wstring title;
  std::vector<std::wstring> texts;
  bool found = false;
};
// Filled by the window callbacks while createWebView is blocked, and read by the test once it has
// returned.
DialogSeen seen;

BOOL CALLBACK collectText(HWND child, LPARAM) {
  wchar_t text[1024] = {};
  GetWindowTextW(child, text, 1024);
  if (text[0]) seen.texts.emplace_back(text);
  return TRUE;
}

BOOL CALLBACK findDialog(HWND window, LPARAM) {
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  // TRUE continues the enumeration, so hidden windows and the test's own window are passed over;
  // FALSE below ends it at the dialog.
  if (!IsWindowVisible(window) || std::wstring(title) != L"Error") return TRUE;
  seen.found = true;
  seen.title = title;
  EnumChildWindows(window, collectText, 0);
  // As if the user pressed its OK button.
  PostMessageW(window, TDM_CLICK_BUTTON, IDOK, 0);
  return FALSE;
}

// Fires every 50 ms until the dialog is found, because it may not be visible at the first tick. A
// timer without a window gets its id from the system, and that id is the one passed in here.
void CALLBACK lookForDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), findDialog, 0);
  if (seen.found) KillTimer(nullptr, timer);
}

TEST(MissingRuntime, WebViewCreationShowsTheDialogThenFailsWithTheRuntimeError) {
  WindowDescription description;
  description.innerSize = {200, 100};
  auto window = backend().createWindow(description, {});
  ASSERT_TRUE(window);
  // The dialog runs its own loop; a timer of this thread looks at it from inside.
  SetTimer(nullptr, 0, 50, lookForDialog);
  auto view = backend().createWebView(**window, WebViewDescription{}, {});
  ASSERT_FALSE(view);
  EXPECT_EQ(view.error(),
            "runtime error: Could not find the webview runtime, make sure it is installed");
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, L"Error");
  bool textShown = false;
  for (const auto& text : seen.texts) {
    if (text.find(L"Could not find the WebView2 Runtime.") != std::wstring::npos) {
      textShown = true;
    }
  }
  EXPECT_TRUE(textShown) << "the dialog shows " << seen.texts.size() << " texts";
}

TEST(MissingRuntime, DialogTextCarriesTheDownloadLinkBetweenItsTwoParagraphs) {
  const std::string text = toUtf8(missingRuntimeText());
  const std::string start =
      "Could not find the WebView2 Runtime.\n\nMake sure it is installed or download it from "
      "<A HREF=\"";
  const std::string end =
      "</A>\n\nYou may have it installed on another user account, but it is not available for "
      "this one.\n";
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  ASSERT_EQ(text.rfind(start, 0), 0u) << text;
  // Keeps the unsigned subtractions below from wrapping round when the text is too short.
  ASSERT_GT(text.size(), start.size() + end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  // The link shows its own address.
  const std::string link = text.substr(start.size(), text.size() - start.size() - end.size());
  const auto middle = link.find("\">");
  ASSERT_NE(middle, std::string::npos);
  // With a link part of A">B, middle is 1: the first piece is A, and skipping the two characters
  // of "> leaves B. Both must be the same address.
  EXPECT_EQ(link.substr(0, middle), link.substr(middle + 2));
  EXPECT_EQ(link.rfind("https://", 0), 0u);
}

TEST(Win32Platform, DescribesItselfAsWindowsWithLocalhostSchemesAndLocalAppData) {
  EXPECT_EQ(backend().osName(), "windows");
  EXPECT_EQ(backend().schemeUrlStyle(), SchemeUrlStyle::LocalhostSubdomain);
  // Holds only where no runtime is installed, which the dialog test above needs as well.
  EXPECT_FALSE(backend().runtimeInstalled());
  const auto local = backend().localDataDirectory();
  ASSERT_TRUE(local);
  EXPECT_TRUE(local->is_absolute());
  EXPECT_NE(local->string().find("AppData"), std::string::npos) << local->string();
}

}  // namespace
}  // namespace tesvine::platform::windows
