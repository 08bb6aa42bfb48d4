/*
 * Converts a JSON colour in any of its accepted forms to 8-bit RGBA. Strings go to the hexadecimal
 * parser, which reports exactly what is wrong with them. Arrays and objects go through helpers
 * that only signal success or failure, and readColor turns each failure into one general message
 * about the accepted forms.
 */
#include "context/color_reader.h"

#include <cstdint>
#include <string>

#include "context/json_value_reader.h"

namespace tesvine {
namespace {

using nlohmann::json;

constexpr std::string_view kLengthError =
    "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or "
    "#ffffffff";
constexpr std::string_view kDigitError = "invalid digit found in string";
constexpr std::string_view kNoFormError =
    "value matches none of the accepted forms of a colour: a hexadecimal string, an array of "
    "3 or 4 integers from 0 to 255, or an object with \"red\", \"green\", \"blue\" and an "
    "optional \"alpha\"";

// A fixed set of six characters, so the result does not depend on the locale as std::isspace does.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). "é" is C3 A9 in UTF-8, and A9
// is skipped, so it counts as one.
std::size_t countCharacters(std::string_view utf8) {
  std::size_t count = 0;
  for (char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Drops readUnsigned's detailed error, since the callers only need to know that the form did not
// match. Whole fractions such as 255.0 are refused as well.
std::optional<std::uint8_t> component(const json& value) {
  auto number = json_reading::readUnsigned(value, 255, "an integer from 0 to 255");
  if (!number) return std::nullopt;
  return static_cast<std::uint8_t>(*number);
}

std::optional<platform::Rgba> colorFromArray(const json& value) {
  if (value.size() != 3 && value.size() != 4) return std::nullopt;
  // The last slot starts at 255, so an array of three is fully opaque.
  std::uint8_t parts[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto part = component(value[i]);
    if (!part) return std::nullopt;
    parts[i] = *part;
  }
  return platform::Rgba{parts[0], parts[1], parts[2], parts[3]};
}

std::optional<platform::Rgba> colorFromObject(const json& value) {
  platform::Rgba color;
  // The pointers lead into `color`, so the loop writes each channel in place.
  const std::pair<const char*, std::uint8_t*> required[] = {
      {"red", &color.red}, {"green", &color.green}, {"blue", &color.blue}};
  for (const auto& [name, target] : required) {
    auto member = value.find(name);
    if (member == value.end()) return std::nullopt;
    auto part = component(*member);
    if (!part) return std::nullopt;
    *target = *part;
  }
  // An absent alpha keeps the default that Rgba itself gives. A null alpha counts as present and
  // makes the whole object fail.
  if (auto alpha = value.find("alpha"); alpha != value.end()) {
    auto part = component(*alpha);
    if (!part) return std::nullopt;
    color.alpha = *part;
  }
  return color;
}

}  // namespace

Result<platform::Rgba> parseHexColor(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  // Removes one "#" at most: "##fff" leaves four characters and gives the length error.
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);

  // Counted in characters so that the message fits what the user typed: "ééé" is three characters
  // in six bytes, passes the length test and is then refused for its digits.
  const std::size_t length = countCharacters(text);
  if (length != 3 && length != 6 && length != 8) return Error{std::string(kLengthError)};
  // From here on a multi-byte character cannot be a digit, so bytes and characters agree
  // for every text that can succeed.
  std::string digits;
  // Doubles each digit and adds an opaque alpha, so "f80" becomes "ff8800ff".
  if (length == 3 && text.size() == 3) {
    for (char c : text) digits.append(2, c);
    digits += "ff";
  } else {
    digits = text;
    if (length == 6) digits += "ff";
  }
  // Guards the indexing below, which reads exactly eight bytes. Multi-byte text can still reach
  // that length, but hexDigit then refuses it.
  if (digits.size() != 8) return Error{std::string(kDigitError)};

  std::uint8_t parts[4];
  for (std::size_t i = 0; i < 4; ++i) {
    const int high = hexDigit(digits[2 * i]);
    const int low = hexDigit(digits[2 * i + 1]);
    if (high < 0 || low < 0) return Error{std::string(kDigitError)};
    // "88" gives 8 * 16 + 8 = 136, and "ff" gives 255, the largest possible value.
    parts[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return platform::Rgba{parts[0], parts[1], parts[2], parts[3]};
}

Result<platform::Rgba> readColor(const json& value) {
  if (value.is_string()) return parseHexColor(value.get_ref<const std::string&>());
  // Stays empty for null, numbers and booleans too, so they end in the same general error.
  std::optional<platform::Rgba> color;
  if (value.is_array()) color = colorFromArray(value);
  if (value.is_object()) color = colorFromObject(value);
  if (!color) return Error{std::string(kNoFormError)};
  return *color;
}

Result<std::optional<platform::Rgba>> readOptionalColor(const json& value) {
  return json_reading::readNullable<platform::Rgba>(value, readColor);
}

}  // namespace tesvine
