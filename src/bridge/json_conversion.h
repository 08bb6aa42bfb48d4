#pragma once
// Converting a JSON value from a page to a typed value, with messages that say what was
// found and what was expected: "invalid type: string \"x\", expected u32".
//
// A type becomes readable as an argument by specialising `JsonConversion<T>` with
// `static Result<T> convert(const nlohmann::json&)`.

#include <concepts>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/page_json_reader.h"
#include "support/result.h"

namespace tesvine::bridge {

// How a value is named in a conversion message: `integer `5``, `string "x"`, `map`, ...
std::string describeJsonValue(const nlohmann::json& value);
// "invalid type: <value>, expected <expected>"
std::string invalidTypeMessage(const nlohmann::json& value, std::string_view expected);
// "invalid value: <value>, expected <expected>"
std::string invalidValueMessage(const nlohmann::json& value, std::string_view expected);

template <typename T>
struct JsonConversion;

template <typename T>
Result<T> convertJson(const nlohmann::json& value) {
  return JsonConversion<T>::convert(value);
}

// The value as the page wrote it: compact byte arrays become arrays of numbers again, so
// readers of any JSON never meet them.
template <>
struct JsonConversion<nlohmann::json> {
  static Result<nlohmann::json> convert(const nlohmann::json& value) { return plainJson(value); }
};

template <>
struct JsonConversion<bool> {
  static Result<bool> convert(const nlohmann::json& value);
};

template <>
struct JsonConversion<std::string> {
  static Result<std::string> convert(const nlohmann::json& value);
};

template <>
struct JsonConversion<double> {
  static Result<double> convert(const nlohmann::json& value);
};

// "u8", "i32", "u64", ...: the names integer types go by in messages.
template <std::integral T>
std::string integerTypeName() {
  return (std::is_signed_v<T> ? "i" : "u") + std::to_string(sizeof(T) * 8);
}

// Whole numbers only: fractions are a type error, negatives and values out of the type's
// range a value error.
template <std::integral T>
requires(!std::same_as<T, bool>) struct JsonConversion<T> {
  static Result<T> convert(const nlohmann::json& value) {
    const std::string expected = integerTypeName<T>();
    if (value.is_number_unsigned()) {
      const auto number = value.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        return Error{invalidValueMessage(value, expected)};
      }
      return static_cast<T>(number);
    }
    if (value.is_number_integer()) {
      const auto number = value.get<std::int64_t>();
      if (number >= 0) {
        if (static_cast<std::uint64_t>(number) >
            static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
          return Error{invalidValueMessage(value, expected)};
        }
        return static_cast<T>(number);
      }
      if constexpr (std::is_signed_v<T>) {
        if (number >= static_cast<std::int64_t>(std::numeric_limits<T>::min())) {
          return static_cast<T>(number);
        }
      }
      return Error{invalidValueMessage(value, expected)};
    }
    return Error{invalidTypeMessage(value, expected)};
  }
};

template <typename T>
struct JsonConversion<std::vector<T>> {
  static Result<std::vector<T>> convert(const nlohmann::json& value) {
    if (value.is_binary()) return fromBytes(value.get_binary());
    if (!value.is_array()) return Error{invalidTypeMessage(value, "a sequence")};
    std::vector<T> items;
    items.reserve(value.size());
    for (const auto& element : value) {
      auto item = convertJson<T>(element);
      if (!item) return Error{item.error()};
      items.push_back(std::move(item).value());
    }
    return items;
  }

 private:
  // A compact byte array: bytes are taken as they are, and other element types read each
  // byte as the number it was written as.
  static Result<std::vector<T>> fromBytes(const std::vector<std::uint8_t>& bytes) {
    if constexpr (std::is_same_v<T, std::uint8_t>) {
      return std::vector<T>(bytes.begin(), bytes.end());
    } else {
      std::vector<T> items;
      items.reserve(bytes.size());
      for (std::uint8_t byte : bytes) {
        auto item = convertJson<T>(nlohmann::json(byte));
        if (!item) return Error{item.error()};
        items.push_back(std::move(item).value());
      }
      return items;
    }
  }
};

// Null is absence.
template <typename T>
struct JsonConversion<std::optional<T>> {
  static Result<std::optional<T>> convert(const nlohmann::json& value) {
    if (value.is_null()) return std::optional<T>();
    auto inner = convertJson<T>(value);
    if (!inner) return Error{inner.error()};
    return std::optional<T>(std::move(inner).value());
  }
};

}  // namespace tesvine::bridge
