/*
 * Recovers the process's argument list by reading /proc/self/cmdline whole and splitting it at its
 * NUL bytes; a file that cannot be opened gives an empty list.
 */
#include "lib/shared_state.h"

#include <fstream>
#include <iterator>

namespace tesvine {

std::vector<std::string> readProcessArguments() {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < raw.size()) {
    std::size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    // Empty arguments survive: "a\0\0b\0" gives "a", "" and "b".
    arguments.emplace_back(raw, start, end - start);
    start = end + 1;
  }
  return arguments;
}

}  // namespace tesvine
