/*
 * Words the errors of JSON conversions and converts the plain types: booleans, strings and
 * doubles. Each converter tests the value's JSON type before reading it, so a mismatch comes back
 * as an Error built on describeJsonValue instead of an exception from the JSON library.
 */
#include "bridge/json_conversion.h"

#include "bridge/json_text.h"

namespace tesvine::bridge {

std::string describeJsonValue(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case nlohmann::json::value_t::string:
      return "string " + dumpJson(value);
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::binary:  // a compact byte array, still an array to the page
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    case nlohmann::json::value_t::discarded:
      break;
  }
  return "value";
}

std::string invalidTypeMessage(const nlohmann::json& value, std::string_view expected) {
  return "invalid type: " + describeJsonValue(value) + ", expected " + std::string(expected);
}

// For a value of the right kind but outside the target's range: 300 read as a u8 gives "invalid
// value: integer `300`, expected u8".
std::string invalidValueMessage(const nlohmann::json& value, std::string_view expected) {
  return "invalid value: " + describeJsonValue(value) + ", expected " + std::string(expected);
}

// Nothing is coerced: 0, 1 and "true" are type errors.
Result<bool> JsonConversion<bool>::convert(const nlohmann::json& value) {
  if (!value.is_boolean()) return Error{invalidTypeMessage(value, "a boolean")};
  return value.get<bool>();
}

Result<std::string> JsonConversion<std::string>::convert(const nlohmann::json& value) {
  if (!value.is_string()) return Error{invalidTypeMessage(value, "a string")};
  return value.get<std::string>();
}

// Integers pass too, so 5 becomes 5.0; beyond 2^53 they may be rounded to the nearest double.
Result<double> JsonConversion<double>::convert(const nlohmann::json& value) {
  if (!value.is_number()) return Error{invalidTypeMessage(value, "f64")};
  return value.get<double>();
}

}  // namespace tesvine::bridge
