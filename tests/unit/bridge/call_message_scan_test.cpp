// The scan of a call's text in the sender's plain form, and the full reader behind it.

#include "bridge/call_message_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "bridge/fallback_message.h"
#include "bridge/json_text.h"
#include "bridge/page_json_reader.h"
#include "context/page_contract.h"

namespace tesvine::bridge {
namespace {

using nlohmann::json;

// Gives the text of a JSON array of count numbers that start again at 0 after 255, so
// byteValues(300) ends in 43 (299 % 256).
std::string byteValues(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(i % 256);
  return text + "]";
}

// Checks the scan against the JSON library's parse of the same text. The scan hands back the
// payload as a piece of text, so it is parsed before it is compared.
TEST(CallMessageScan, WhatItTakesReadsAsTheWholeTextParsed) {
  // The entries vary field order, white space and payload kind, and options may be null or absent.
  // The callback 4294967295 is the largest a uint32_t holds. Brackets and escaped quotes inside a
  // string must not end the payload early.
  const std::string plain[] = {
      R"({"cmd":"plugin:bench|ping","callback":1,"error":2,"payload":{},"options":null})",
      R"({"options":null,"payload":null,"error":0,"callback":4294967295,"cmd":"a"})",
      " \n{ \"cmd\" : \"plugin:x|y\" ,\t\"callback\" :7 , \"error\":8,\"payload\" : 3 \r}\n",
      R"({"cmd":"c","callback":1,"error":2,"payload":{"s":"}]\"{[","t":[1,{"u":null}]}})",
      R"({"cmd":"c","callback":1,"error":2,"payload":"a \"quoted\" \\ text"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":-1.5e3,"options":null})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{"名前":"値","z":1,"a":2}})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{"rgba":)" + byteValues(300) + "}}",
      R"({"cmd":"c","callback":1,"error":2,"payload":[[[[]]],{}]})",
  };
  for (const std::string& text : plain) {
    SCOPED_TRACE(text);
    const json whole = json::parse(text);
    const auto scanned = scanPlainCall(text, "");
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->command, whole["cmd"].get<std::string>());
    EXPECT_EQ(scanned->callback, whole["callback"].get<std::uint32_t>());
    EXPECT_EQ(scanned->error, whole["error"].get<std::uint32_t>());
    EXPECT_EQ(json::parse(scanned->payload), whole["payload"]);

    // The keyless reader must pass on exactly the payload text the scan found. None of these texts
    // carries headers or a key, so both must come out empty.
    const auto message = parseKeylessCallMessage(text);
    ASSERT_TRUE(message) << message.error();
    EXPECT_EQ(message->payloadText, scanned->payload);
    EXPECT_EQ(message->command, scanned->command);
    EXPECT_EQ(plainJson(message->payload), whole["payload"]);
    EXPECT_TRUE(message->headers.empty());
    EXPECT_TRUE(message->invokeKey.empty());
  }
}

TEST(CallMessageScan, LeavesEveryOtherFormToTheFullReader) {
  // A cmd field followed by this and a closing brace would be a plain call, so the entries built
  // on it fail through what they change or add.
  const std::string base = R"("callback":1,"error":2,"payload":{})";
  // An escape or a non-ASCII letter is refused in cmd, though the test above lets both stand in a
  // payload. The callback 4294967296 is one more than a uint32_t holds.
  const std::string other[] = {
      R"({"cmd":"a","cmd":"b",)" + base + "}",
      R"({"c\u006dd":"a",)" + base + "}",
      R"({"cmd":"a\u0062",)" + base + "}",
      R"({"cmd":"é",)" + base + "}",
      R"({"cmd":"a","callback":01,"error":2,"payload":{}})",
      R"({"cmd":"a","callback":1.0,"error":2,"payload":{}})",
      R"({"cmd":"a","callback":-1,"error":2,"payload":{}})",
      R"({"cmd":"a","callback":1e2,"error":2,"payload":{}})",
      R"({"cmd":"a","callback":4294967296,"error":2,"payload":{}})",
      R"({"cmd":"a","callback":"1","error":2,"payload":{}})",
      R"({"cmd":"a",)" + base + R"(,"options":{}})",
      R"({"cmd":"a",)" + base + R"(,"options":nullx})",
      R"({"cmd":"a",)" + base + R"(,"extra":1})",
      R"({"cmd":"a",)" + base + R"(,"payload":2})",
      R"({"cmd":"a",)" + base + "}x",
      R"({"cmd":"a",)" + base + "}{}",
      R"({"cmd":"a",)" + base + ",}",
      R"({"cmd":"a",)" + base,
      R"({"cmd":"a","callback":1,"error":2})",
      R"({"callback":1,"error":2,"payload":{}})",
      R"({"cmd":"a","callback":1,"payload":{}})",
      R"({"cmd":"a","callback":1,"error":2,"payload":"open})",
      R"({"cmd":"a","callback":1,"error":2,"payload":{"a":[1}})",
      R"([{"cmd":"a",)" + base + "}]",
      "",
      "{}",
  };
  for (const std::string& text : other) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(scanPlainCall(text, ""));
  }
}

TEST(CallMessageScan, TheKeyFieldIsRequiredOnlyWhereAskedFor) {
  const std::string field(contract::kInvokeKeyField);
  const std::string call = R"("cmd":"a","callback":1,"error":2,"payload":{})";
  // The key contains brackets, braces and a colon, which must be read as plain characters of the
  // string.
  const std::string keyed = "{" + call + ",\"" + field + "\":\"k3y.-:+=^!/*?&<>()[]{}@%$#\"}";
  const auto scanned = scanPlainCall(keyed, field);
  ASSERT_TRUE(scanned);
  EXPECT_EQ(scanned->invokeKey, "k3y.-:+=^!/*?&<>()[]{}@%$#");
  const auto message = parseFallbackMessage(keyed);
  ASSERT_TRUE(message) << message.error();
  EXPECT_EQ(message->invokeKey, "k3y.-:+=^!/*?&<>()[]{}@%$#");

  EXPECT_FALSE(scanPlainCall("{" + call + "}", field));
  EXPECT_FALSE(scanPlainCall(keyed, ""));
  EXPECT_FALSE(scanPlainCall("{" + call + ",\"" + field + "\":\"k\\u0033y\"}", field));
  EXPECT_FALSE(scanPlainCall("{" + call + ",\"" + field + "\":1}", field));
}

// A payload that the scan finds but that is no JSON, or too deep once inside the call, gets
// the full reader's own answer, which names the place in the whole text.
TEST(CallMessageScan, AFailingPayloadGetsTheMessageOfTheWholeText) {
  const std::string prefix = R"({"cmd":"a","callback":1,"error":2,"payload":)";
  // The call's own object is one level, so this payload brings the whole text to exactly
  // kMaxJsonDepth and is valid. One more pair of brackets passes the limit.
  const std::string nested =
      std::string(kMaxJsonDepth - 1, '[') + std::string(kMaxJsonDepth - 1, ']');
  // The texts with a NUL are built with an explicit length, because a string made from a bare
  // pointer would end at the NUL and lose the part under test.
  const struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {prefix + "[1,}}", false},
      {prefix + "tru}", false},
      {prefix + "\"\xFF\"}", false},
      {prefix + "[" + nested + "]}", false},
      {prefix + nested + "}", true},
      // The reader of a text alone skips a byte-order mark at its start and ends it at a NUL;
      // inside the whole text both are errors.
      {prefix + "\xEF\xBB\xBFtrue}", false},
      {prefix + "\xEF\xBB\xBF\"text\"}", false},
      {prefix + "\xEF\xBB\xBF[1]}", false},
      {prefix + std::string("null\0}", 6), false},
      {prefix + std::string("1\0hidden,\"options\":null}", 24), false},
  };
  for (const Case& c : cases) {
    // The prefix takes 44 characters, so the trace still shows the first 36 of the payload without
    // printing the whole nesting.
    SCOPED_TRACE(c.text.substr(0, 80));
    const auto whole = parsePageJson(c.text);
    const auto message = parseKeylessCallMessage(c.text);
    // The expected result is pinned for both readers, so that they cannot pass by being wrong in
    // the same way.
    ASSERT_EQ(bool(whole), c.valid);
    ASSERT_EQ(bool(message), c.valid);
    if (!c.valid) {
      EXPECT_EQ(message.error(), whole.error());
    }
  }
}

}  // namespace
}  // namespace tesvine::bridge
