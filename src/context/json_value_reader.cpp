/*
 * Checks the type of a JSON value before extracting it, so that a mismatch comes back as an error
 * Result rather than a library exception. The readers build their errors from shared helpers,
 * which use describe to show the offending value in a uniform way. Other readers can use the same
 * helpers to keep their wording consistent.
 */
#include "context/json_value_reader.h"

namespace tesvine::json_reading {

using nlohmann::json;

// Scalars are shown with their value, while arrays and objects are only named, so a large document
// cannot swell an error message.
std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    // The replace handler substitutes invalid UTF-8. With the default handler, dump() would throw
    // while the error text is being built.
    case json::value_t::string:
      // dump() quotes and escapes, so control characters cannot leak into the text.
      return "string " + value.dump(-1, ' ', false, json::error_handler_t::replace);
    case json::value_t::array:
      return "array";
    case json::value_t::object:
      return "object";
    case json::value_t::binary:
      return "byte array";
    case json::value_t::discarded:
      break;
  }
  return "unreadable value";
}

// For a value of the wrong kind; invalidValue is for the right kind outside its permitted range.
// With a maximum of 255, the number 256 is an invalid value and "256" an invalid type.
Error invalidType(const json& value, std::string_view expected) {
  return Error{"invalid type: " + describe(value) + ", expected " + std::string(expected)};
}

Error invalidValue(const json& value, std::string_view expected) {
  return Error{"invalid value: " + describe(value) + ", expected " + std::string(expected)};
}

Error invalidLength(std::size_t length, std::string_view expected) {
  return Error{"invalid length " + std::to_string(length) + ", expected " + std::string(expected)};
}

Error missingField(std::string_view name) {
  return Error{"missing field `" + std::string(name) + "`"};
}

Error unknownVariant(std::string_view name, std::initializer_list<std::string_view> variants) {
  // The span borrows the list's storage, which lasts until this call returns; the message copies
  // the names.
  return unknownVariant(name, std::span<const std::string_view>(variants.begin(), variants.size()));
}

// Names appear in the order given, as in "unknown variant `x`, expected one of `a`, `b`".
Error unknownVariant(std::string_view name, std::span<const std::string_view> variants) {
  std::string message = "unknown variant `" + std::string(name) + "`, expected one of ";
  bool first = true;
  for (std::string_view variant : variants) {
    if (!first) message += ", ";
    first = false;
    message += "`";
    message += variant;
    message += "`";
  }
  return Error{std::move(message)};
}

// Folds only A to Z. Other bytes, including those of multi-byte characters, have to match exactly,
// so "É" and "é" differ.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

Result<bool> readBool(const json& value) {
  if (!value.is_boolean()) return invalidType(value, "a boolean");
  return value.get<bool>();
}

// Accepts integers as well as fractions. Integers beyond 2^53 may be rounded by the conversion to
// double.
Result<double> readNumber(const json& value) {
  if (!value.is_number()) return invalidType(value, "a number");
  return value.get<double>();
}

Result<std::string> readString(const json& value) {
  if (!value.is_string()) return invalidType(value, "a string");
  return value.get<std::string>();
}

Result<std::uint64_t> readUnsigned(const json& value, std::uint64_t max,
                                   std::string_view expected) {
  // Has to come before the signed test, because is_number_integer is also true for unsigned
  // values. Read as signed, 18446744073709551615 would turn into -1 and be refused even when `max`
  // allows it.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > max) return invalidValue(value, expected);
    return number;
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    // The sign is tested before the cast, which would turn -1 into the largest 64-bit value and
    // let it pass when `max` is that large.
    if (number < 0 || static_cast<std::uint64_t>(number) > max) {
      return invalidValue(value, expected);
    }
    return static_cast<std::uint64_t>(number);
  }
  // Floating-point numbers end here along with strings, null and the rest, so 10.0 is reported as
  // a wrong type and not as out of range.
  return invalidType(value, expected);
}

}  // namespace tesvine::json_reading
