#pragma once
// Semantic Versioning 2.0.0 (https://semver.org): parsing and precedence.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace tesvine {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> preRelease;     // dot-separated identifiers
  std::vector<std::string> buildMetadata;  // ignored by precedence

  static Result<SemVer> parse(std::string_view text);
  std::string toString() const;

  // Precedence as the standard defines it; build metadata does not take part.
  std::strong_ordering comparePrecedence(const SemVer& other) const;
  // Same fields, build metadata included.
  bool operator==(const SemVer& other) const = default;
};

}  // namespace tesvine
