// The reader of a page's JSON: the same value as the library's own reader gives, except that
// long arrays of byte values come out as bytes, and the same message for text that is no JSON.

#include "bridge/page_json_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bridge/json_text.h"

namespace tesvine::bridge {
namespace {

using nlohmann::json;

// "[v, v, ..., v]" with `count` copies of `value`, then `tail` (already comma-led or empty).
std::string repeated(std::size_t count, std::string_view value, std::string_view tail = "") {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ",";
    text += value;
  }
  text += tail;
  text += "]";
  return text;
}

std::string libraryMessage(const std::string& text) {
  try {
    const json parsed = json::parse(text);
    return "<parsed " + parsed.dump() + ">";
  } catch (const json::exception& failure) {
    return failure.what();
  }
}

// Where the reader put compact arrays: the JSON pointers of its binary values.
void binaryPaths(const json& value, const std::string& at, std::vector<std::string>& found) {
  if (value.is_binary()) found.push_back(at);
  if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      binaryPaths(value[i], at + "/" + std::to_string(i), found);
    }
  }
  if (value.is_object()) {
    for (const auto& [name, member] : value.items()) binaryPaths(member, at + "/" + name, found);
  }
}

TEST(PageJsonReader, KeepsLongByteArraysAsBytesAndEverythingElseAsTheLibraryReadsIt) {
  const std::size_t kLong = kCompactByteArrayLength;
  const struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> compact;  // JSON pointers of the arrays held as bytes
  } cases[] = {
      {"one short of long", repeated(kLong - 1, "7"), {}},
      {"just long enough", repeated(kLong, "7"), {""}},
      {"the byte range's ends", repeated(kLong, "0", ",255"), {""}},
      {"spaces between the bytes", "[ " + repeated(kLong, " 9 \n") + " ]", {"/0"}},
      {"a byte array as a member",
       "{\"rgba\":" + repeated(kLong, "1") + ",\"width\":1}",
       {"/rgba"}},
      {"byte arrays nested in arrays and objects",
       "[{\"icon\":{\"rgba\":" + repeated(kLong, "3") + "}}," + repeated(kLong, "4") + "]",
       {"/0/icon/rgba", "/1"}},
      {"a repeated key keeps the last array",
       "{\"a\":" + repeated(kLong, "1") + ",\"a\":" + repeated(2, "2") + "}",
       {}},
      {"the last of a repeated key compact",
       "{\"a\":[1],\"a\":" + repeated(kLong, "2") + "}",
       {"/a"}},
      {"256 after the bytes", repeated(kLong, "1", ",256"), {}},
      {"a negative number after the bytes", repeated(kLong, "1", ",-1"), {}},
      {"minus zero among the bytes", repeated(kLong, "1", ",-0"), {}},
      {"a fraction after the bytes", repeated(kLong, "1", ",1.5"), {}},
      {"a whole number written with a fraction", repeated(kLong, "1", ",2.0"), {}},
      {"an exponent after the bytes", repeated(kLong, "1", ",1e2"), {}},
      {"a string after the bytes", repeated(kLong, "1", ",\"x\""), {}},
      {"null and booleans after the bytes", repeated(kLong, "1", ",null,true,false"), {}},
      {"a nested array after the bytes",
       repeated(kLong, "1", "," + repeated(kLong, "5")),
       {"/" + std::to_string(kLong)}},
      {"an object after the bytes", repeated(kLong, "1", ",{}"), {}},
      {"bytes after a string", "[\"x\"," + repeated(kLong, "1").substr(1), {}},
      {"arrays of byte arrays", repeated(3, repeated(kLong, "6")), {"/0", "/1", "/2"}},
      {"empty arrays", "[[],{},[[]]]", {}},
      {"brackets and bytes inside strings",
       "[\"" + repeated(kLong, "1") + "\",\"\\\"[\"," + repeated(kLong, "2") + "]",
       {"/2"}},
      {"an escaped backslash before a closing quote",
       "[\"\\\\\"," + repeated(kLong, "8") + "]",
       {"/1"}},
      {"a number of four digits", repeated(kLong, "1", ",1000"), {}},
      {"scalars alone", "255", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = readPageJson(c.text);
    ASSERT_TRUE(std::holds_alternative<json>(read)) << std::get<std::string>(read);
    const json& value = std::get<json>(read);
    std::vector<std::string> compact;
    binaryPaths(value, "", compact);
    EXPECT_EQ(compact, c.compact);
    EXPECT_EQ(plainJson(value), json::parse(c.text));
  }
}

TEST(PageJsonReader, ACompactArrayHoldsTheBytesInOrder) {
  std::string text = "[";
  std::vector<std::uint8_t> expected;
  for (int i = 0; i < 1000; ++i) {
    if (i > 0) text += ",";
    text += std::to_string((i * 37) % 256);
    expected.push_back(static_cast<std::uint8_t>((i * 37) % 256));
  }
  text += "]";
  auto read = readPageJson(text);
  ASSERT_TRUE(std::holds_alternative<json>(read));
  ASSERT_TRUE(std::get<json>(read).is_binary());
  EXPECT_EQ(static_cast<const std::vector<std::uint8_t>&>(std::get<json>(read).get_binary()),
            expected);
}

TEST(PageJsonReader, TextThatIsNoJsonGivesTheLibrarysMessage) {
  const std::string longBytes = repeated(kCompactByteArrayLength, "1");
  const std::string cases[] = {
      "",
      "[1,2",
      longBytes.substr(0, longBytes.size() - 1),
      longBytes.substr(0, longBytes.size() - 1) + ",]",
      longBytes + "]",
      longBytes + " x",
      "{\"a\":" + longBytes + ",}",
      "[1,01]",
      "[1e999]",
      repeated(kCompactByteArrayLength, "1", ",1e999"),
      "{\"a\" 1}",
      repeated(kCompactByteArrayLength, "1", ",01"),
      repeated(kCompactByteArrayLength, "1", ",+1"),
      repeated(kCompactByteArrayLength, "1", " , "),
      "{\"a\" " + longBytes + "}",
      longBytes + longBytes,
      "[" + longBytes + "," + longBytes,
      "\"" + longBytes,
      "[\"\\ud800\"]",
      "[\"\xff\"]",
      "nul",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    auto read = readPageJson(text);
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_EQ(std::get<std::string>(read), libraryMessage(text));
    EXPECT_EQ(parsePageJson(text).error(), libraryMessage(text));
  }
}

// Texts near a valid one, a character changed at a time: the reader agrees with the library
// on every one, in value or in message.
TEST(PageJsonReader, AgreesWithTheLibraryOnTextsNearAValidOne) {
  const std::string longBytes = repeated(kCompactByteArrayLength, "17");
  const std::string original = "{\"rgba\":" + longBytes + ",\"s\":\"[1,2]\\\"\",\"list\":[" +
                               longBytes + ",[" + longBytes + "],{\"x\":" + longBytes +
                               "}],\"n\":-0.5e1}";
  const std::string alphabet = "[]{},:\"\\ 0123456789-+.eE";
  std::mt19937 random(20270102);
  for (int round = 0; round < 3000; ++round) {
    std::string text = original;
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int change = 0; change < changes; ++change) {
      const std::size_t at = random() % text.size();
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0:
          text[at] = c;
          break;
        case 1:
          text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
          break;
        default:
          text.erase(at, 1);
      }
    }
    SCOPED_TRACE(text);
    auto read = readPageJson(text);
    if (auto* value = std::get_if<json>(&read)) {
      EXPECT_EQ(plainJson(*value), json::parse(text));
    } else {
      EXPECT_EQ(std::get<std::string>(read), libraryMessage(text));
    }
  }
}

TEST(PageJsonReader, PlainJsonWritesCompactArraysOutWherePlacedAndLeavesTheRest) {
  json value = {{"b", json::binary({1, 2, 3})},
                {"list", {json::binary({255}), "x", {{"deep", json::binary({})}}}},
                {"n", 5}};
  EXPECT_EQ(plainJson(value), json::parse(R"({"b":[1,2,3],"list":[[255],"x",{"deep":[]}],"n":5})"));
}

}  // namespace
}  // namespace tesvine::bridge
