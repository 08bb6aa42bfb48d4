// Versions: one that parses is written back to the same text's meaning, and precedence is
// consistent with itself.
#include "fuzz_input.h"
#include "support/semver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tesvine::SemVer;
  using tesvine::fuzz::require;
  const std::string_view input = tesvine::fuzz::text(data, size);
  const std::size_t newline = input.find('\n');
  // Without a newline the end is npos, so substr takes the whole input as the first version.
  auto first = SemVer::parse(input.substr(0, newline));
  if (!first) return 0;
  auto again = SemVer::parse(first->toString());
  require(again.ok() && *again == *first);
  require(first->comparePrecedence(*first) == std::strong_ordering::equal);
  if (newline == std::string_view::npos) return 0;
  auto second = SemVer::parse(input.substr(newline + 1));
  if (!second) return 0;
  const auto forward = first->comparePrecedence(*second);
  const auto backward = second->comparePrecedence(*first);
  // Swapping the operands must mirror the result. Together the two checks cover greater too: if
  // forward is neither less nor equal, backward can be neither greater nor equal, which leaves
  // less.
  require((forward == std::strong_ordering::less) == (backward == std::strong_ordering::greater));
  require((forward == std::strong_ordering::equal) == (backward == std::strong_ordering::equal));
  return 0;
}
