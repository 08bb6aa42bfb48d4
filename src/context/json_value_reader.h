#pragma once
// Reading typed values out of untrusted JSON, with error texts that name what was found
// and what was expected ("invalid type: null, expected a boolean").

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "support/result.h"

namespace tesvine::json_reading {

// How an error text shows a value: "null", "boolean `true`", "integer `-1`",
// "floating point `1.5`", "string \"abc\"", "array", "object".
std::string describe(const nlohmann::json& value);

Error invalidType(const nlohmann::json& value, std::string_view expected);
Error invalidValue(const nlohmann::json& value, std::string_view expected);
Error invalidLength(std::size_t length, std::string_view expected);
Error missingField(std::string_view name);
Error unknownVariant(std::string_view name, std::initializer_list<std::string_view> variants);

Result<bool> readBool(const nlohmann::json& value);
Result<double> readNumber(const nlohmann::json& value);
Result<std::string> readString(const nlohmann::json& value);
// An integer from 0 to `max`; fractions are refused even when whole (10.0).
Result<std::uint64_t> readUnsigned(const nlohmann::json& value, std::uint64_t max,
                                   std::string_view expected);

// null is absent; anything else goes through `read`.
template <typename T, typename Read>
Result<std::optional<T>> readNullable(const nlohmann::json& value, Read read) {
  if (value.is_null()) return std::optional<T>{};
  Result<T> inner = read(value);
  if (!inner) return Error{inner.error()};
  return std::optional<T>{std::move(inner).value()};
}

}  // namespace tesvine::json_reading
