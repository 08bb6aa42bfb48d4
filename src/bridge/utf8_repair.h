#pragma once

#include <string>
#include <string_view>

namespace tesvine::bridge {

// `bytes` with every maximal ill-formed UTF-8 subsequence replaced by one U+FFFD.
std::string repairUtf8(std::string_view bytes);

}  // namespace tesvine::bridge
