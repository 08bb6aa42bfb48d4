/*
 * Checks the event name rule at three levels: the bare predicate, the two ways of building an
 * `EventName`, and conversion from a JSON argument. One table of names drives the predicate and
 * both factories, so the three cannot drift apart, while ASCII is covered exhaustively. The
 * factories accept the same names but word their errors differently.
 */
#include "commands/event/event_name.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tesvine::commands::event {
namespace {

// A `string_view` carries its own length, which lets a case hold a NUL: `nul\0byte` is given as 8
// bytes and would otherwise end after 3.
struct NameCase {
  std::string_view name;
  bool valid;
};

const NameCase kNameCases[] = {
    {"", true},
    {"ready", true},
    {"tesvine://resize", true},  // the built-in events' form
    {"a-b/c:d_e", true},
    {"Update42", true},
    {"событие", true},
    {"事件", true},
    {"किताब", true},  // vowel signs count as letters
    {"٣٤", true},
    {"has space", false},
    {"dot.ted", false},
    {"semi;colon", false},
    {"quote'", false},
    {"back\\slash", false},
    {"line\nbreak", false},
    {"sep\u2028arator", false},
    {"emoji\U0001F600", false},
    {std::string_view("nul\0byte", 8), false},
    // Not UTF-8: a lone continuation byte, a truncated sequence, an overlong "/", an encoded
    // surrogate, and a code point beyond U+10FFFF.
    {"\x80", false},
    {"\xD0", false},
    {"ab\xE4\xB8", false},
    {"\xC0\xAF", false},
    {"\xED\xA0\x80", false},
    {"\xF4\x90\x80\x80", false},
    {"\xFF", false},
};

// Every ASCII character on its own and inside a name, against the rule spelled out.
TEST(EventName, AsciiCharactersFollowTheRule) {
  for (int c = 0; c < 128; ++c) {
    const char ch = static_cast<char>(c);
    const bool allowed = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                         (ch >= '0' && ch <= '9') || ch == '-' || ch == '/' || ch == ':' ||
                         ch == '_';
    SCOPED_TRACE(c);
    EXPECT_EQ(isValidEventName(std::string(1, ch)), allowed);
    // The character now sits between a letter and a two-byte sequence, so the scan must judge it
    // correctly and carry on into multi-byte text.
    EXPECT_EQ(isValidEventName("a" + std::string(1, ch) + "\u00e9"), allowed);
  }
}

TEST(EventName, RuleAllowsLettersDigitsOfAnyScriptAndFourMarks) {
  for (const NameCase& c : kNameCases) {
    // Printed in escaped form because some names hold control characters or invalid UTF-8.
    SCOPED_TRACE(testing::PrintToString(std::string(c.name)));
    EXPECT_EQ(isValidEventName(c.name), c.valid);

    auto argument = EventName::fromArgument(c.name);
    auto emitted = EventName::forEmission(c.name);
    // Asserted because the branches below read the text or the error, and each exists only for its
    // own outcome.
    ASSERT_EQ(argument.ok(), c.valid);
    ASSERT_EQ(emitted.ok(), c.valid);
    if (c.valid) {
      EXPECT_EQ(argument->text(), c.name);
      EXPECT_EQ(emitted->text(), c.name);
    } else {
      EXPECT_EQ(argument.error(),
                "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
      EXPECT_EQ(emitted.error(),
                "only alphanumeric, '-', '/', ':', '_' permitted for event names: " +
                    std::string(c.name));
    }
  }
}

TEST(EventName, ArgumentMustBeAStringThatPassesTheRule) {
  auto converted = bridge::convertJson<EventName>(nlohmann::json("ready/now"));
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->text(), "ready/now");

  auto dotted = bridge::convertJson<EventName>(nlohmann::json("a.b"));
  ASSERT_FALSE(dotted);
  EXPECT_EQ(dotted.error(), kEventNameMessage);

  auto number = bridge::convertJson<EventName>(nlohmann::json(5));
  ASSERT_FALSE(number);
  EXPECT_EQ(number.error(), "invalid type: integer `5`, expected a string");

  // A default-constructed JSON value is null, so this fails on type, not on the name rule.
  auto missing = bridge::convertJson<EventName>(nlohmann::json());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "invalid type: null, expected a string");
}

}  // namespace
}  // namespace tesvine::commands::event
