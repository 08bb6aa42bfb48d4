// Label patterns: the pattern is the text before the first newline, the label the rest.
// Matching must finish quickly however many "*" a pattern holds.
#include "fuzz_input.h"
#include "support/glob.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tesvine::fuzz::text(data, size);
  const std::size_t newline = input.find('\n');
  auto pattern = tesvine::GlobPattern::parse(input.substr(0, newline));
  if (!pattern) {
    tesvine::fuzz::require(!pattern.error().empty());
    return 0;
  }
  const std::string_view label =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
  (void)pattern->matches(label);
  return 0;
}
