/*
 * Turns a failed HRESULT into the message shown for a web view that could not be created, falling
 * back to the number when the system has no text.
 */
#include "platform/windows/webview2/error_text.h"

#include <cstdio>

#include "platform/windows/webview2/utf16.h"

namespace tesvine::platform::windows::webview2 {
namespace {

std::string systemText(HRESULT code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer) text = toUtf8(std::wstring_view(buffer, length));
  if (buffer) LocalFree(buffer);
  // System messages end in a line break, which would split the error line.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) {
    char hex[16];
    // E_ABORT, for example, would read 0x80004004.
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    text = hex;
  }
  return text;
}

}  // namespace

std::string creationError(HRESULT code) {
  return "failed to create webview: WebView2 error: " + systemText(code);
}

}  // namespace tesvine::platform::windows::webview2
