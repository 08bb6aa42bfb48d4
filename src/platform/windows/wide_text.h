#pragma once
// Windows speaks UTF-16; the core speaks UTF-8. Both directions replace what cannot be
// converted rather than failing, since every caller shows or passes on the text.

#include <string>
#include <string_view>

namespace tesvine::platform::windows {

std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);

}  // namespace tesvine::platform::windows
