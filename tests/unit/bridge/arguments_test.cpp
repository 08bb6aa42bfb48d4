/*
 * Checks how named arguments are read out of a call body and converted from JSON, and pins the
 * exact error text of each way this can fail. Argument tests build a call with invocation() and
 * wrap it in Arguments, so their errors carry the key and the command, while conversion tests use
 * convertJson directly and see the bare cause. The channel tests cover both routes, because a
 * channel read by its key and one nested in a vector fail with different texts. Nothing is
 * dispatched, so no application or event loop is started.
 */
#include "bridge/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesvine::bridge {
namespace {

using nlohmann::json;

// The command is fixed to do_it, which is why that name recurs in the expected texts. The
// resolver's callback discards its answer, since these tests read arguments and never resolve the
// call.
bridge::Invocation invocation(bridge::CallBody body) {
  return bridge::Invocation{.command = "do_it",
                            .body = std::move(body),
                            .headers = {},
                            .windowLabel = "main",
                            .webviewLabel = "main",
                            .resolver = bridge::Resolver([](bridge::CallAnswer) {})};
}

// Turns success into the marker "<converted>", so that a value accepted by mistake shows up as a
// readable mismatch instead of an access to an error that is not there.
template <typename T>
std::string conversionError(const json& value) {
  auto converted = convertJson<T>(value);
  return converted ? std::string("<converted>") : converted.error();
}

TEST(Arguments, ReadsRequiredAndOptionalMembers) {
  const auto call = invocation(json{{"title", "Hi"}, {"count", 3}, {"gone", nullptr}});
  const Arguments args(call);
  EXPECT_EQ(args.required<std::string>("title").value(), "Hi");
  EXPECT_EQ(args.required<std::uint32_t>("count").value(), 3u);
  EXPECT_EQ(args.optional<std::string>("title").value(), std::optional<std::string>("Hi"));
  // An absent key and a key holding null both give a successful result with an empty optional. A
  // value of the wrong type is still an error, as title 5 shows in the next test.
  EXPECT_EQ(args.optional<std::string>("absent").value(), std::nullopt);
  EXPECT_EQ(args.optional<std::string>("gone").value(), std::nullopt);
}

TEST(Arguments, ErrorsNameTheKeyTheCommandAndTheCause) {
  const auto call = invocation(json{{"title", 5}, {"gone", nullptr}});
  const Arguments args(call);
  EXPECT_EQ(args.required<std::string>("label").error(),
            "invalid args `label` for command `do_it`: command do_it missing required key label");
  // A key that is present with null counts as found, so required() fails in the type conversion
  // and not with the missing key text.
  EXPECT_EQ(args.required<std::string>("gone").error(),
            "invalid args `gone` for command `do_it`: invalid type: null, expected a string");
  EXPECT_EQ(args.optional<std::string>("title").error(),
            "invalid args `title` for command `do_it`: invalid type: integer `5`, expected a "
            "string");
  // The empty key is a case of its own: it is absent from the body just like label above, yet the
  // cause is worded differently.
  EXPECT_EQ(args.required<std::string>("").error(),
            "invalid args `` for command `do_it`: command do_it has an argument with no name "
            "with a non-optional value");
}

TEST(Arguments, ABytesPayloadHasNoNamedMembers) {
  const auto call = invocation(bridge::Bytes{1, 2, 3});
  const Arguments args(call);
  const std::string expected =
      "invalid args `title` for command `do_it`: command do_it expected a value for key title "
      "but the IPC call used a bytes payload";
  EXPECT_EQ(args.required<std::string>("title").error(), expected);
  // optional() fails here as well: a bytes body makes a lookup by name an error, not an absent
  // value.
  EXPECT_EQ(args.optional<std::string>("title").error(), expected);
}

TEST(Arguments, ABodyThatIsNoObjectHasNoMembers) {
  const auto call = invocation(json::array({1, 2}));
  const Arguments args(call);
  // The array has an element at index 0, but the key "0" does not reach it, because names are
  // looked up in objects only. Unlike a bytes body, an array counts as absent for optional().
  EXPECT_FALSE(args.required<json>("0"));
  EXPECT_EQ(args.optional<json>("0").value(), std::nullopt);
}

TEST(JsonConversion, IntegersAreWholeAndInRange) {
  struct Case {
    json value;
    std::string expected;
  };
  // Wrong range and wrong kind give different texts: -1 and 4294967296 are integers that do not
  // fit and report an invalid value, while 3.0 reports an invalid type although it is a whole
  // number.
  const std::vector<Case> u32Cases = {
      {"x", "invalid type: string \"x\", expected u32"},
      {-1, "invalid value: integer `-1`, expected u32"},
      {1.5, "invalid type: floating point `1.5`, expected u32"},
      {3.0, "invalid type: floating point `3.0`, expected u32"},
      {4294967296ull, "invalid value: integer `4294967296`, expected u32"},
      {true, "invalid type: boolean `true`, expected u32"},
      {nullptr, "invalid type: null, expected u32"},
      {json::array(), "invalid type: sequence, expected u32"},
      {json::object(), "invalid type: map, expected u32"},
  };
  for (const auto& c : u32Cases) EXPECT_EQ(conversionError<std::uint32_t>(c.value), c.expected);
  // 4294967295 is 2^32 - 1, the largest u32. Together with the refused 4294967296 and -1 above,
  // these two lines pin both edges of the range from both sides.
  EXPECT_EQ(convertJson<std::uint32_t>(json(4294967295ull)).value(), 4294967295u);
  EXPECT_EQ(convertJson<std::uint32_t>(json(0)).value(), 0u);

  // The signed range is not symmetric: -2147483648 fits while 2147483648 does not, so each edge
  // has its own check.
  EXPECT_EQ(convertJson<std::int32_t>(json(-2147483648ll)).value(), INT32_MIN);
  EXPECT_EQ(conversionError<std::int32_t>(json(-2147483649ll)),
            "invalid value: integer `-2147483649`, expected i32");
  EXPECT_EQ(conversionError<std::int32_t>(json(2147483648ll)),
            "invalid value: integer `2147483648`, expected i32");
  EXPECT_EQ(conversionError<std::uint8_t>(json(256)), "invalid value: integer `256`, expected u8");
  EXPECT_EQ(convertJson<std::int64_t>(json(-5)).value(), -5);
  // The sign matters even for the widest unsigned type, where a plain cast of -5 would wrap to
  // 18446744073709551611.
  EXPECT_EQ(conversionError<std::uint64_t>(json(-5)), "invalid value: integer `-5`, expected u64");
}

TEST(JsonConversion, OtherTypes) {
  EXPECT_EQ(conversionError<bool>(json("true")),
            "invalid type: string \"true\", expected a boolean");
  EXPECT_EQ(conversionError<std::string>(json(false)),
            "invalid type: boolean `false`, expected a string");
  // An integer is accepted for a double, whereas the reverse, 3.0 for a u32, is refused above.
  EXPECT_EQ(convertJson<double>(json(2)).value(), 2.0);
  EXPECT_EQ(conversionError<double>(json("2")), "invalid type: string \"2\", expected f64");
  EXPECT_EQ(convertJson<std::vector<std::uint32_t>>(json::array({1, 2})).value(),
            (std::vector<std::uint32_t>{1, 2}));
  // One bad element fails the whole vector, and the error is the element's own text without its
  // index.
  EXPECT_EQ(conversionError<std::vector<std::uint32_t>>(json::array({1, -2})),
            "invalid value: integer `-2`, expected u32");
  EXPECT_EQ(conversionError<std::vector<std::uint32_t>>(json(1)),
            "invalid type: integer `1`, expected a sequence");
}

TEST(ChannelArguments, ReadTheCallbackOfTheChannel) {
  const auto call =
      invocation(json{{"onEvent", "__CHANNEL__:42"}, {"max", "__CHANNEL__:4294967295"}});
  const Arguments args(call);
  EXPECT_EQ(args.channel("onEvent").value().callback, 42u);
  // Identifiers use the full u32 range; one more than this value is the tooLarge case of the next
  // test.
  EXPECT_EQ(args.channel("max").value().callback, 4294967295u);
}

TEST(ChannelArguments, AChannelArgumentThatNamesNoChannelFailsOnItsOwn) {
  const auto call = invocation(json{{"letters", "__CHANNEL__:abc"},
                                    {"unprefixed", "42"},
                                    {"tooLarge", "__CHANNEL__:4294967296"},
                                    {"number", 42}});
  const Arguments args(call);
  // A string that is no channel is reported with the offending value and without the key and
  // command. A wrong prefix, bad digits and an overflowing number share this one text.
  EXPECT_EQ(args.channel("letters").error(),
            "invalid channel value `__CHANNEL__:abc`, expected a string in the `__CHANNEL__:ID` "
            "format");
  EXPECT_EQ(args.channel("unprefixed").error(),
            "invalid channel value `42`, expected a string in the `__CHANNEL__:ID` format");
  EXPECT_EQ(args.channel("tooLarge").error(),
            "invalid channel value `__CHANNEL__:4294967296`, expected a string in the "
            "`__CHANNEL__:ID` format");
  // A value that is not a string fails before any channel parsing, so it gets the ordinary
  // argument error, as does the absent key below.
  EXPECT_EQ(args.channel("number").error(),
            "invalid args `number` for command `do_it`: invalid type: integer `42`, expected a "
            "string");
  EXPECT_EQ(args.channel("missing").error(),
            "invalid args `missing` for command `do_it`: command do_it missing required key "
            "missing");
}

TEST(ChannelArguments, AChannelInsideAnArgumentGivesTheParseMessage) {
  // Direct conversion tells apart what args.channel() reports alike: the first string has the
  // prefix but no number after it, the second lacks the prefix.
  EXPECT_EQ(conversionError<ChannelId>(json("__CHANNEL__:abc")), "invalid channel ID");
  EXPECT_EQ(conversionError<ChannelId>(json("abc")), "invalid channel string");
  EXPECT_EQ(convertJson<ChannelId>(json("__CHANNEL__:7")).value().callback, 7u);

  // The first item is a valid channel, so the error comes from the second. Reading through
  // required() adds the key and command around the short parse message.
  const auto call = invocation(json{{"items", json::array({"__CHANNEL__:1", "__CHANNEL__:x"})}});
  EXPECT_EQ(Arguments(call).required<std::vector<ChannelId>>("items").error(),
            "invalid args `items` for command `do_it`: invalid channel ID");
}

}  // namespace
}  // namespace tesvine::bridge
