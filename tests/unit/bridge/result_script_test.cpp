/*
 * Checks how an answer becomes a script that the page runs. Short JSON is placed in the
 * runCallback call as a literal, objects and arrays over the limit are wrapped in JSON.parse, and
 * a failure while building the script is turned into a call of the error callback.
 */
#include "bridge/result_script.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/page_scripts.h"

namespace tesvine::bridge {
namespace {

// A JSON text of exactly `size` bytes starting with `open`.
std::string jsonOfSize(std::size_t size, char open) {
  // The number subtracted in each branch is the length of the fixed characters around the filler:
  // 4, 8 and 2. A smaller size would wrap around, since it is unsigned.
  if (open == '[') return "[\"" + std::string(size - 4, 'y') + "\"]";
  if (open == '{') return "{\"p\":\"" + std::string(size - 8, 'x') + "\"}";
  return "\"" + std::string(size - 2, 'z') + "\"";
}

TEST(ResultScript, RunsTheCallbackWithTheArgument) {
  EXPECT_EQ(callbackScript(4294967295u, "{\"a\":1}"),
            "window.__TESVINE_INTERNALS__.runCallback(4294967295, {\"a\":1})");
}

TEST(ResultScript, LongObjectsAndArraysAreParsedByThePage) {
  for (char open : {'{', '['}) {
    const std::string atLimit = jsonOfSize(kLiteralJsonLimit, open);
    ASSERT_EQ(atLimit.size(), 10240u);
    EXPECT_EQ(jsonArgument(atLimit), atLimit);

    // The limit itself still counts as short: 10240 bytes stay a literal, and 10241 are the first
    // to be wrapped.
    const std::string overLimit = jsonOfSize(kLiteralJsonLimit + 1, open);
    ASSERT_EQ(overLimit.size(), 10241u);
    EXPECT_EQ(jsonArgument(overLimit), jsonParseExpression(overLimit));
    EXPECT_TRUE(jsonArgument(overLimit).starts_with("JSON.parse('")) << open;
  }
  // A long string is not an object or array: it stays a literal.
  const std::string longString = jsonOfSize(20000, '"');
  EXPECT_EQ(jsonArgument(longString), longString);
  EXPECT_EQ(jsonArgument(""), "");
}

TEST(ResultScript, BytesBecomeAnArrayOfNumbers) {
  EXPECT_EQ(bytesAsJsonArray({}), "[]");
  EXPECT_EQ(bytesAsJsonArray({0, 7, 255}), "[0,7,255]");
}

TEST(ResultScript, AFailedBuildAnswersTheErrorCallback) {
  std::vector<std::string> scripts;
  const auto evaluate = [&](std::string script) { scripts.push_back(std::move(script)); };
  evaluateResultScript(evaluate, 9, [] { return callbackScript(8, "true"); });
  // The exception's message becomes the argument, with its quotes escaped as JSON, and goes to
  // callback 9. The first build succeeded, so 9 was not used there.
  evaluateResultScript(evaluate, 9,
                       []() -> std::string { throw std::length_error("too long \"to\" build"); });
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0], "window.__TESVINE_INTERNALS__.runCallback(8, true)");
  EXPECT_EQ(scripts[1],
            "window.__TESVINE_INTERNALS__.runCallback(9, \"too long \\\"to\\\" build\")");
}

}  // namespace
}  // namespace tesvine::bridge
