#pragma once

#include <string_view>

namespace tesvine::bridge {

// Compares a presented invoke key with the process's key in time that does not depend on
// where they differ, so that a page cannot guess the key byte by byte.
bool matchesInvokeKey(std::string_view presented, std::string_view expected);

}  // namespace tesvine::bridge
