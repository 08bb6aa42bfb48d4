// Runs the shared URL parsing conformance table through Url::parse.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "support/url.h"

namespace tesvine {
namespace {

using nlohmann::json;

const std::filesystem::path kDataFile = std::filesystem::path(TESVINE_SOURCE_DIR) / ".." /
                                        "shared" / "testdata" / "url" / "urltestdata.json";

struct KnownGap {
  std::string_view input;
  std::string_view reason;
};

// Cases that may fail because they need the full Unicode IDNA mapping table, which this
// parser does not carry; only such cases belong here, each with the reason. None of the
// current table's cases needs it.
constexpr std::array<KnownGap, 0> kKnownGaps{};

const KnownGap* findKnownGap(const std::string& input) {
  for (const KnownGap& gap : kKnownGaps) {
    if (gap.input == input) return &gap;
  }
  return nullptr;
}

// Compares one case; returns the mismatches as text, empty when the case passes.
std::string checkCase(const json& testCase) {
  const std::string input = testCase.at("input").get<std::string>();
  std::optional<Url> base;
  const bool hasBase = testCase.contains("base") && !testCase.at("base").is_null();
  if (hasBase) base = Url::parse(testCase.at("base").get<std::string>());
  const bool expectFailure = testCase.value("failure", false);

  std::optional<Url> url;
  if (!hasBase || base) url = Url::parse(input, base ? &*base : nullptr);
  if (expectFailure) return url ? "parsed as " + url->href() + " but must fail" : "";
  if (!url) return "failed to parse";

  const std::pair<const char*, std::string> actual[] = {
      {"href", url->href()},         {"origin", url->origin()},     {"protocol", url->protocol()},
      {"username", url->username()}, {"password", url->password()}, {"host", url->host()},
      {"hostname", url->hostname()}, {"port", url->port()},         {"pathname", url->pathname()},
      {"search", url->search()},     {"hash", url->hash()},
  };
  std::string mismatches;
  for (const auto& [field, value] : actual) {
    if (!testCase.contains(field)) continue;
    const std::string expected = testCase.at(field).get<std::string>();
    if (value != expected) {
      mismatches += std::string(field) + ": got \"" + value + "\", want \"" + expected + "\"; ";
    }
  }
  return mismatches;
}

TEST(UrlConformance, MatchesSharedTable) {
  if (!std::filesystem::exists(kDataFile)) {
    GTEST_SKIP() << "conformance data not found at " << kDataFile;
  }
  std::ifstream stream(kDataFile);
  const json cases = json::parse(stream);
  ASSERT_TRUE(cases.is_array());

  int passed = 0;
  int failed = 0;
  std::vector<std::string> gapsThatPass;
  for (const json& testCase : cases) {
    if (!testCase.is_object()) continue;  // plain strings are comments
    const std::string input = testCase.at("input").get<std::string>();
    const std::string problem = checkCase(testCase);
    const KnownGap* gap = findKnownGap(input);
    if (problem.empty()) {
      ++passed;
      if (gap != nullptr) gapsThatPass.push_back(input);
      continue;
    }
    ++failed;
    if (gap == nullptr) ADD_FAILURE() << "input " << json(input).dump() << ": " << problem;
  }
  std::cout << "URL conformance: " << passed << " passed, " << failed << " failed" << std::endl;
  for (const std::string& input : gapsThatPass) {
    ADD_FAILURE() << "known gap " << json(input).dump() << " now passes: drop it from the list";
  }
}

}  // namespace
}  // namespace tesvine
