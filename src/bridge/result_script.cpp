/*
 * Builds the script that calls a page callback and gives it to an evaluator. jsonArgument and
 * bytesAsJsonArray make argument expressions; callbackScript inserts its argument unescaped, so it
 * must already be valid script.
 */
#include "bridge/result_script.h"

#include <exception>

#include "bridge/json_text.h"
#include "bridge/page_scripts.h"
#include "context/page_contract.h"

namespace tesvine::bridge {

std::string callbackScript(std::uint32_t callback, std::string_view argumentExpression) {
  std::string script = "window.";
  script += contract::kBridgeObject;
  script += ".runCallback(";
  script += std::to_string(callback);
  script += ", ";
  script += argumentExpression;
  script += ")";
  return script;
}

std::string jsonArgument(std::string_view jsonText) {
  // The length test comes first, so front() is never reached for an empty text.
  if (jsonText.size() > kLiteralJsonLimit && (jsonText.front() == '{' || jsonText.front() == '[')) {
    std::string expression = jsonParseExpression(jsonText);
    if (expression.size() < kMaxScriptString) return expression;
  }
  return std::string(jsonText);
}

std::string bytesAsJsonArray(const bridge::Bytes& bytes) {
  std::string text;
  // Room for three digits and a comma per byte, plus the brackets: two bytes reserve 10
  // characters, and "[255,255]" needs 9.
  text.reserve(bytes.size() * 4 + 2);
  text.push_back('[');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) text.push_back(',');
    text += std::to_string(bytes[i]);
  }
  text.push_back(']');
  return text;
}

void evaluateResultScript(const std::function<void(std::string)>& evaluate,
                          std::uint32_t errorCallback, const std::function<std::string()>& build) {
  std::string script;
  try {
    script = build();
  } catch (const std::exception& failure) {
    script = callbackScript(errorCallback, jsonStringLiteral(failure.what()));
  }
  // Stays outside the try block, so a failure in `evaluate` does not lead to a second script.
  evaluate(std::move(script));
}

}  // namespace tesvine::bridge
