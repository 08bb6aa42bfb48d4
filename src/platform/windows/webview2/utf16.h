#pragma once
// UTF-8 for the core, UTF-16 for WebView2. Invalid sequences become U+FFFD either way.

#include <string>
#include <string_view>

namespace tesvine::platform::windows::webview2 {

std::wstring toUtf16(std::string_view text);
std::string toUtf8(std::wstring_view text);
// Takes a string the runtime allocated with CoTaskMemAlloc and frees it; null gives "".
std::string takeCoTaskText(wchar_t* text);

}  // namespace tesvine::platform::windows::webview2
