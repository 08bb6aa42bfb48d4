// Arguments the host passes on unread: the page's text where the endpoint kept it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bridge/arguments.h"
#include "bridge/json_text.h"

namespace tesvine::bridge {
namespace {

bridge::Invocation invocation(bridge::CallBody body, BodyText text = {}) {
  return bridge::Invocation{.command = "emit",
                            .body = std::move(body),
                            .headers = {},
                            .windowLabel = "main",
                            .webviewLabel = "main",
                            .resolver = bridge::Resolver([](bridge::CallAnswer) {}),
                            .bodyText = std::move(text)};
}

bridge::Invocation fromText(const std::string& text) {
  auto kept = std::make_shared<const std::string>(text);
  auto parsed = parsePageJson(*kept);
  EXPECT_TRUE(parsed) << parsed.error();
  return invocation(std::move(parsed).value(), {.owner = kept, .text = *kept, .member = {}});
}

TEST(PassedOnArguments, AreThePagesTextOrNull) {
  const struct Case {
    std::string body;
    std::string passedOn;
  } cases[] = {
      {R"({"payload":{"z":1,"a":{"y":[2,{"c":3,"b":4}]}}})",
       R"({"z":1,"a":{"y":[2,{"c":3,"b":4}]}})"},
      {R"({"payload":"text","event":"x"})", R"("text")"},
      {R"({"event":"x"})", "null"},
      {R"({"payload":null})", "null"},
      {R"({"payload":[1,2,3]})", "[1,2,3]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const auto call = fromText(c.body);
    auto read = Arguments(call).passedOn("payload");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, c.passedOn);
  }
}

// A body made without its text: the parsed value written out, a long byte array in it as
// the array it stands for.
TEST(PassedOnArguments, WithoutTheTextTheParsedValueIsWrittenOut) {
  std::string bytes = "[7";
  for (int i = 1; i < 100; ++i) bytes += ",7";
  bytes += "]";
  auto parsed = parsePageJson(R"({"payload":{"b":)" + bytes + R"(,"a":2}})");
  ASSERT_TRUE(parsed);
  const auto call = invocation(std::move(parsed).value());
  EXPECT_EQ(Arguments(call).passedOn("payload").value(), R"({"a":2,"b":)" + bytes + "}");

  const auto raw = invocation(bridge::Bytes{1, 2});
  EXPECT_EQ(Arguments(raw).passedOn("payload").error(),
            "invalid args `payload` for command `emit`: command emit expected a value for key "
            "payload but the IPC call used a bytes payload");
}

}  // namespace
}  // namespace tesvine::bridge
