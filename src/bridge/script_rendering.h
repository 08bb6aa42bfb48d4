#pragma once
// Turns a script template into the text a document receives. Values are embedded as
// JSON.parse('<json>') expressions so that no value can break out of its literal.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tesvine::bridge {

// JSON.parse('<json text>'), with every backslash and single quote escaped and every line
// terminator written as an escape, so no value can end the literal early.
std::string jsonParseExpression(std::string_view jsonText);

// The JSON text of `value`. Labels and names may come from page input; bytes that are not
// UTF-8 become U+FFFD instead of making the rendering throw.
std::string jsonText(const nlohmann::json& value);

// jsonParseExpression of jsonText(value).
std::string parsedValue(const nlohmann::json& value);

struct Substitution {
  std::string_view placeholder;
  std::string value;
};

// Replaces every placeholder in `text`; a substituted value is never searched again.
std::string renderTemplate(std::string_view text,
                           std::initializer_list<Substitution> substitutions);

// An embedded script's bytes as text.
template <std::size_t N>
std::string_view scriptText(const std::array<unsigned char, N>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace tesvine::bridge
