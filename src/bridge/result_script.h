#pragma once
// The scripts by which the host runs a page callback: answers of the message endpoint and
// channel messages.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "bridge/command_group.h"

namespace tesvine::bridge {

// Longer objects and arrays are handed to the page as JSON.parse('...'): the engine parses
// that faster than an equally long object literal.
inline constexpr std::size_t kLiteralJsonLimit = 10240;
// The longest string the engine accepts; a JSON.parse expression must stay below it.
inline constexpr std::size_t kMaxScriptString = (std::size_t{1} << 30) - 2;

// window.<bridge object>.runCallback(<callback>, <argumentExpression>)
std::string callbackScript(std::uint32_t callback, std::string_view argumentExpression);

// The expression for a JSON text: the text itself, or its JSON.parse form for long objects
// and arrays.
std::string jsonArgument(std::string_view jsonText);

// The JSON array of the byte values, e.g. "[1,2,255]".
std::string bytesAsJsonArray(const bridge::Bytes& bytes);

// Runs `build` to make a result script and hands it to `evaluate`. When building fails,
// the error callback receives the failure's message instead.
void evaluateResultScript(const std::function<void(std::string)>& evaluate,
                          std::uint32_t errorCallback, const std::function<std::string()>& build);

}  // namespace tesvine::bridge
