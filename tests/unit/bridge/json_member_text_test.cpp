// Finding a member's text in a JSON object's text: the same member the parsed value holds,
// as the page wrote it.

#include "bridge/json_member_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bridge/body_text.h"
#include "bridge/json_text.h"

namespace tesvine::bridge {
namespace {

using nlohmann::json;

TEST(JsonMemberText, FindsTheMemberTheParsedValueHolds) {
  const struct Case {
    std::string name;
    std::string text;
    std::string key;
    std::optional<std::string> member;
  } cases[] = {
      {"a scalar", R"({"a":1,"b":2})", "b", "2"},
      {"an object, as written", R"({"p": { "z" : 1, "a":[1, {"y":2}] } , "q":0})", "p",
       R"({ "z" : 1, "a":[1, {"y":2}] })"},
      {"a string with brackets and quotes", R"({"s":"}],\"{[","t":1})", "s", R"("}],\"{[")"},
      {"the last of a repeated key", R"({"a":1,"b":{},"a":[2]})", "a", "[2]"},
      {"a key written with escapes", R"({"p\u0061y\u006Coad":true})", "payload", "true"},
      {"a key of another script", R"({"\u540d":"x","名前":null})", "名前", "null"},
      {"a key beyond the plane", R"({"\ud83d\ude00":5})", "\xF0\x9F\x98\x80", "5"},
      {"escaped quote in a key", R"({"a\"b":1})", "a\"b", "1"},
      {"a longer key that starts alike", R"({"payloads":1,"payload":2})", "payload", "2"},
      {"a nested member of the same name", R"({"x":{"payload":1}})", "payload", std::nullopt},
      {"spaces everywhere", " \n{ \"k\" :\t-1.5e3 \r}\n", "k", "-1.5e3"},
      {"no such member", R"({"a":1})", "b", std::nullopt},
      {"an empty object", "{}", "a", std::nullopt},
      {"an array", R"([{"a":1}])", "a", std::nullopt},
      {"a scalar body", "5", "a", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = memberText(c.text, c.key);
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, c.member);
    // The text found is the value the parsed body holds.
    auto parsed = parsePageJson(c.text);
    ASSERT_TRUE(parsed) << parsed.error();
    if (found) {
      ASSERT_TRUE(parsed->is_object());
      EXPECT_EQ(json::parse(*found), parsed->at(c.key));
    } else {
      EXPECT_FALSE(parsed->is_object() && parsed->contains(c.key));
    }
  }
}

TEST(JsonMemberText, TextThatIsNoJsonNeverLeadsPastItsEnd) {
  const std::string cases[] = {
      "{",      "{\"a\"",    "{\"a\":",     "{\"a\":\"x", "{\"a\":{\"b\":[1,2}",
      "{\"a\\", "{\"a\":1,", "{\"a\":1 2}", "{\"\\u12",   "{\"a\":}",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    const auto found = memberText(text, "a");
    if (found) {
      EXPECT_GE(found->data(), text.data());
      EXPECT_LE(found->data() + found->size(), text.data() + text.size());
    }
  }
}

TEST(BodyText, TheBodyIsTheWholeTextOrOneOfItsMembers) {
  const auto text = std::make_shared<const std::string>(R"({"cmd":"x","payload":{"b":1,"a":2}})");
  EXPECT_EQ(BodyText{}.body(), std::nullopt);
  EXPECT_EQ((BodyText{.owner = text, .text = *text, .member = {}}.body()),
            std::optional<std::string_view>(*text));
  EXPECT_EQ((BodyText{.owner = text, .text = *text, .member = "payload"}.body()),
            std::optional<std::string_view>(R"({"b":1,"a":2})"));
}

}  // namespace
}  // namespace tesvine::bridge
