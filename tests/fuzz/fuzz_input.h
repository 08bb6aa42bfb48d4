#pragma once
// Helpers the fuzz targets share: views of the raw input and the usual way a page's JSON
// enters the host.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "bridge/json_text.h"

namespace tesvine::fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// JSON as the host reads a call body, with its depth limit; nothing when the text is not JSON.
inline std::optional<nlohmann::json> pageJson(std::string_view input) {
  auto parsed = bridge::parsePageJson(input);
  if (!parsed) return std::nullopt;
  return std::move(parsed).value();
}

// A broken invariant: libFuzzer and the replay driver both report an abort as a finding.
inline void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace tesvine::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
