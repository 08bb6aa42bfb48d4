#include "bridge/json_text.h"

#include "bridge/page_json_reader.h"

namespace tesvine::bridge {
namespace {

// The deepest nesting of arrays and objects in `text`, ignoring brackets inside strings.
// Runs before the parser so that the parser never builds an over-deep value.
std::size_t nestingDepth(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

bool nestsTooDeep(std::string_view text) {
  return nestingDepth(text) > kMaxJsonDepth;
}

Result<nlohmann::json> parsePageJson(std::string_view text) {
  if (nestsTooDeep(text)) {
    return Error{"JSON nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
  }
  return parseBoundedPageJson(text);
}

Result<nlohmann::json> parseBoundedPageJson(std::string_view text) {
  try {
    auto read = readPageJson(text);
    if (auto* message = std::get_if<std::string>(&read)) return Error{std::move(*message)};
    return std::get<nlohmann::json>(std::move(read));
  } catch (const nlohmann::json::exception& failure) {
    return Error{failure.what()};
  } catch (const std::bad_alloc&) {
    // One page's oversized text is that call's failure, never the process's end.
    return Error{"not enough memory to read the JSON text"};
  }
}

std::string dumpJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string jsonStringLiteral(std::string_view text) {
  return dumpJson(nlohmann::json(std::string(text)));
}

}  // namespace tesvine::bridge
