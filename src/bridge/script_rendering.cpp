/*
 * Turns values into script expressions and puts them into templates. parsedValue chains the two
 * steps: jsonText makes compact JSON, and jsonParseExpression wraps that in a quoted literal.
 * renderTemplate inserts its values as they are, so the caller must have escaped them.
 */
#include "bridge/script_rendering.h"

namespace tesvine::bridge {

std::string jsonParseExpression(std::string_view jsonText) {
  std::string literal;
  literal.reserve(jsonText.size() + 16);
  for (std::size_t i = 0; i < jsonText.size(); ++i) {
    const char c = jsonText[i];
    switch (c) {
      // The script literal uses up one level of escaping, so JSON.parse still sees the JSON's own
      // backslashes. The text {"a":"it's"} becomes JSON.parse('{"a":"it\'s"}').
      case '\\':
      case '\'':
        literal += '\\';
        literal += c;
        break;
      // Line terminators would end the single-quoted literal.
      case '\n':
        literal += "\\n";
        break;
      case '\r':
        literal += "\\r";
        break;
      default:
        // U+2028 and U+2029 (E2 80 A8, E2 80 A9) end a literal in older engines.
        if (c == '\xE2' && i + 2 < jsonText.size() && jsonText[i + 1] == '\x80' &&
            (jsonText[i + 2] == '\xA8' || jsonText[i + 2] == '\xA9')) {
          literal += jsonText[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
          // Skips two of the character's three bytes; the loop's own step skips the other.
          i += 2;
        } else {
          literal += c;
        }
    }
  }
  return "JSON.parse('" + literal + "')";
}

std::string jsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string parsedValue(const nlohmann::json& value) {
  return jsonParseExpression(jsonText(value));
}

std::string renderTemplate(std::string_view text,
                           std::initializer_list<Substitution> substitutions) {
  std::string out(text);
  for (const auto& [placeholder, value] : substitutions) {
    // Resuming behind the inserted value ends the loop even when the value contains its own
    // placeholder.
    for (auto at = out.find(placeholder); at != std::string::npos;
         at = out.find(placeholder, at + value.size())) {
      out.replace(at, placeholder.size(), value);
    }
  }
  return out;
}

}  // namespace tesvine::bridge
