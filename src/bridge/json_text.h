#pragma once
// JSON coming from a page, and JSON text going back to it.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "support/result.h"

namespace tesvine::bridge {

// Deeper nesting is refused: copying and serialising a value walk it recursively, and a
// page must not be able to exhaust the stack with "[[[[...".
inline constexpr std::size_t kMaxJsonDepth = 128;

// Parses `text`; the error is the parser's message. Long arrays of byte values come out as
// compact binary values (bridge/page_json_reader.h).
Result<nlohmann::json> parsePageJson(std::string_view text);

// Whether `text` nests arrays and objects deeper than kMaxJsonDepth (brackets inside strings
// aside), which parsePageJson refuses.
bool nestsTooDeep(std::string_view text);

// parsePageJson for a part of a text whose nesting was bounded as a whole already.
Result<nlohmann::json> parseBoundedPageJson(std::string_view text);

// Serialises `value`; strings that are not valid UTF-8 have U+FFFD in place of bad bytes.
std::string dumpJson(const nlohmann::json& value);

// `text` as a JSON string literal, with U+FFFD in place of bytes that are not UTF-8.
std::string jsonStringLiteral(std::string_view text);

}  // namespace tesvine::bridge
