#pragma once
// Reading typed values out of untrusted JSON, with error texts that name what was found
// and what was expected ("invalid type: null, expected a boolean").

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
Error unknownVariant(std::string_view name, std::span<const std::string_view> variants);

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

// One spelling of an enumeration's value.
template <typename E>
struct EnumName {
  std::string_view text;
  E value;
};

// How a string names an enumeration's value.
template <typename E>
struct EnumReading {
  std::string_view expected;           // the invalid-type text's "expected ..."
  std::span<const EnumName<E>> names;  // the unknown-variant text lists them in this order
  bool ignoreAsciiCase = false;
  std::optional<E> otherwise = std::nullopt;  // what any other string reads as; unset: an error
};

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

template <typename E>
Result<E> readEnum(const nlohmann::json& value, const EnumReading<E>& reading) {
  if (!value.is_string()) return invalidType(value, reading.expected);
  const auto& text = value.get_ref<const std::string&>();
  for (const EnumName<E>& name : reading.names) {
    if (reading.ignoreAsciiCase ? equalsIgnoringAsciiCase(text, name.text) : text == name.text) {
      return name.value;
    }
  }
  if (reading.otherwise) return *reading.otherwise;
  std::vector<std::string_view> variants;
  variants.reserve(reading.names.size());
  for (const EnumName<E>& name : reading.names) variants.push_back(name.text);
  return unknownVariant(text, variants);
}

}  // namespace tesvine::json_reading
