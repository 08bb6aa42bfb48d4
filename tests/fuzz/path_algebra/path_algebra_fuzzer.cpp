// The path algebra on any text: the first line is a path, the lines after it are parts to
// join and to resolve. What must hold whatever the text: normalize is idempotent and keeps a
// path as absolute or as relative as it was, join of relative parts stays relative and
// normalized, resolve answers an absolute path.
#include <algorithm>
#include <string>
#include <vector>

#include "commands/path/windows_path.h"
#include "fuzz_input.h"

namespace {

using tesvine::commands::path::PathStyle;
using tesvine::fuzz::require;

bool startsWithPrefix(std::string_view path) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() < 2) return false;
  const bool letter = (path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z');
  return (letter && path[1] == ':') || (separator(path[0]) && separator(path[1]));
}

void checkNormalize(PathStyle style, std::string_view path) {
  namespace p = tesvine::commands::path;
  const std::string once = p::normalize(style, path);
  require(p::normalize(style, once) == once);
  require(p::isAbsolute(style, once) == p::isAbsolute(style, path));
  if (style == PathStyle::Windows && !startsWithPrefix(path)) require(!startsWithPrefix(once));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace p = tesvine::commands::path;
  const std::string_view input = tesvine::fuzz::text(data, size);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at <= input.size() && lines.size() < 16) {
    const std::size_t end = std::min(input.find('\n', at), input.size());
    lines.emplace_back(input.substr(at, end - at));
    at = end + 1;
  }
  for (PathStyle style : {PathStyle::Windows, PathStyle::Posix}) {
    checkNormalize(style, lines.front());
    const std::vector<std::string> parts(lines.begin() + 1, lines.end());
    const std::string joined = p::join(style, parts);
    require(p::normalize(style, joined) == joined);
    if (style == PathStyle::Windows && !parts.empty()) {
      const std::string* lead = nullptr;
      for (const std::string& part : parts) {
        if (!part.empty()) {
          lead = &part;
          break;
        }
      }
      if (lead && !startsWithPrefix(*lead)) require(!startsWithPrefix(joined));
    }
    const std::string cwd = style == PathStyle::Windows ? "C:\\work" : "/work";
    const auto resolved = p::resolve(style, parts, cwd);
    require(resolved.ok() && p::isAbsolute(style, *resolved));
  }
  return 0;
}
