/*
 * Tells the user that the WebView2 Runtime was not found and offers its download page.
 * showMissingRuntimeDialog builds the text, looks up the task dialog function at run time and
 * blocks in it, while onDialogEvent handles clicks on the link.
 */
#include "platform/windows/missing_runtime_dialog.h"

#include <windows.h>
// After windows.h.
#include <commctrl.h>
#include <shellapi.h>

#include "platform/windows/system_functions.h"

namespace tesvine::platform::windows {
namespace {

constexpr const wchar_t* kDownloadPage =
    L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/";

HRESULT CALLBACK onDialogEvent(HWND, UINT notification, WPARAM, LPARAM lParam, LONG_PTR) {
  // For this notification lParam points to the link's HREF text. The S_OK below also lets a button
  // click close the dialog.
  if (notification == TDN_HYPERLINK_CLICKED && lParam) {
    ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(lParam), nullptr, nullptr,
                  SW_SHOWNORMAL);
  }
  return S_OK;
}

}  // namespace

std::wstring missingRuntimeText() {
  // The page appears twice, as the link's target and as its visible text.
  return std::wstring(
             L"Could not find the WebView2 Runtime.\n\nMake sure it is installed or "
             L"download it from <A HREF=\"") +
         kDownloadPage + L"\">" + kDownloadPage +
         L"</A>\n\nYou may have it installed on another user account, but it is not available "
         L"for this one.\n";
}

void showMissingRuntimeDialog() {
  // Only version 6 of the common controls has the task dialog; the executable's manifest
  // asks for it.
  using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
  const auto taskDialog = systemFunction<TaskDialogFunction>(L"comctl32.dll", "TaskDialogIndirect");
  // Without the function nothing is shown and the caller simply continues.
  if (!taskDialog) return;
  const std::wstring text = missingRuntimeText();
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = nullptr;
  // The hyperlink flag makes the A markup a link rather than plain text; the other lets Escape and
  // the close button dismiss the dialog.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_ENABLE_HYPERLINKS;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = L"Error";
  config.pszMainIcon = TD_ERROR_ICON;
  // The configuration only points at the text, so the string must outlive the call below.
  config.pszContent = text.c_str();
  config.pfCallback = onDialogEvent;
  taskDialog(&config, nullptr, nullptr, nullptr);
}

}  // namespace tesvine::platform::windows
