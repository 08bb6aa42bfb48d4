/*
 * Passes text conversion on to the shared Windows helpers and adds one for strings whose ownership
 * the runtime hands over.
 */
#include "platform/windows/webview2/utf16.h"

#include <objbase.h>

#include "platform/windows/wide_text.h"

namespace tesvine::platform::windows::webview2 {

std::wstring toUtf16(std::string_view text) {
  return windows::toWide(text);
}

std::string toUtf8(std::wstring_view text) {
  // The qualifier matters: an unqualified toUtf8 here would call itself without end.
  return windows::toUtf8(text);
}

std::string takeCoTaskText(wchar_t* text) {
  if (!text) return {};
  // Converts up to the terminating null, and must come before the free.
  std::string result = toUtf8(text);
  CoTaskMemFree(text);
  return result;
}

}  // namespace tesvine::platform::windows::webview2
