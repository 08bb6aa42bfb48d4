// Arrays of byte values read as command arguments from a call body as the endpoints read it:
// the bytes themselves, or the same error whether the array was held compact or not, and
// every other reader seeing a compact array as the array the page wrote.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/arguments.h"
#include "bridge/json_text.h"
#include "bridge/page_json_reader.h"

namespace tesvine::bridge {
namespace {

using nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kWrap = "invalid args `rgba` for command `do_it`: ";

bridge::Invocation invocation(json body) {
  return bridge::Invocation{.command = "do_it",
                            .body = std::move(body),
                            .headers = {},
                            .windowLabel = "main",
                            .webviewLabel = "main",
                            .resolver = bridge::Resolver([](bridge::CallAnswer) {})};
}

// The body {"rgba": <arrayText>} as an endpoint reads it.
json bodyWith(const std::string& arrayText) {
  auto body = parsePageJson("{\"rgba\":" + arrayText + "}");
  EXPECT_TRUE(body) << body.error();
  return body ? std::move(body).value() : json::object();
}

template <typename T>
Result<T> readRgba(const json& body) {
  const auto call = invocation(body);
  return Arguments(call).required<T>("rgba");
}

// `count` byte values, each the index modulo 256, as text and as bytes.
std::string byteText(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ",";
    text += std::to_string(i % 256);
  }
  return text;
}
Bytes byteValues(std::size_t count) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i % 256);
  return bytes;
}

TEST(ByteArrayArguments, ValidArraysGiveTheirBytes) {
  const std::size_t kHuge = std::size_t{1} << 20;
  const struct Case {
    std::string name;
    std::size_t count;
  } cases[] = {{"empty", 0},
               {"one", 1},
               {"short", kCompactByteArrayLength - 1},
               {"long", kCompactByteArrayLength},
               {"an icon's worth", std::size_t{16} * 16 * 4},
               {"huge", kHuge}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = readRgba<Bytes>(bodyWith("[" + byteText(c.count) + "]"));
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(*bytes, byteValues(c.count));
  }
  auto spaced = readRgba<Bytes>(bodyWith("[ 0 ,\n255,\t128 ," + byteText(100) + " ]"));
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->size(), 103u);
  EXPECT_EQ((Bytes(spaced->begin(), spaced->begin() + 3)), (Bytes{0, 255, 128}));
}

// Each bad element alone, and after enough good bytes that the reader had started to keep
// the array compact: the message is the same, and the one the readers always gave.
TEST(ByteArrayArguments, ABadElementGivesTheSameErrorWhereverItStands) {
  const struct Case {
    std::string element;
    std::string message;
  } cases[] = {
      {"256", "invalid value: integer `256`, expected u8"},
      {"4294967296", "invalid value: integer `4294967296`, expected u8"},
      {"-1", "invalid value: integer `-1`, expected u8"},
      {"1.5", "invalid type: floating point `1.5`, expected u8"},
      {"2.0", "invalid type: floating point `2.0`, expected u8"},
      {"1e2", "invalid type: floating point `100.0`, expected u8"},
      {"18446744073709551616",
       "invalid type: floating point `1.8446744073709552e+19`, expected u8"},
      {"\"7\"", "invalid type: string \"7\", expected u8"},
      {"null", "invalid type: null, expected u8"},
      {"true", "invalid type: boolean `true`, expected u8"},
      {"[1]", "invalid type: sequence, expected u8"},
      {"[" + byteText(kCompactByteArrayLength) + "]", "invalid type: sequence, expected u8"},
      {"{}", "invalid type: map, expected u8"},
  };
  const std::string goodBytes = byteText(3 * kCompactByteArrayLength);
  for (const Case& c : cases) {
    const std::string expected = std::string(kWrap) + c.message;
    const std::string forms[] = {
        "[" + c.element + "]",
        "[" + goodBytes + "," + c.element + "]",
        "[" + goodBytes + "," + c.element + "," + goodBytes + "]",
        "[" + c.element + "," + goodBytes + "]",
    };
    for (const std::string& form : forms) {
      SCOPED_TRACE(form.size() > 60 ? form.substr(0, 30) + "..." + form.substr(form.size() - 30)
                                    : form);
      EXPECT_EQ(readRgba<Bytes>(bodyWith(form)).error(), expected);
    }
  }
}

TEST(ByteArrayArguments, AValueThatIsNoArrayIsATypeError) {
  const struct Case {
    std::string value;
    std::string message;
  } cases[] = {
      {"\"abc\"", "invalid type: string \"abc\", expected a sequence"},
      {"{\"0\":1}", "invalid type: map, expected a sequence"},
      {"12", "invalid type: integer `12`, expected a sequence"},
      {"null", "invalid type: null, expected a sequence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(readRgba<Bytes>(bodyWith(c.value)).error(), std::string(kWrap) + c.message);
  }
}

// What a reader makes of a value, as text: its result or its error.
template <typename T>
std::string outcome(const json& body) {
  auto read = readRgba<T>(body);
  if (!read) return "error: " + read.error();
  if constexpr (std::is_same_v<T, json>) {
    return "value: " + read->dump();
  } else if constexpr (std::is_same_v<T, ChannelId>) {
    return "channel: " + std::to_string(read->callback);
  } else if constexpr (std::is_same_v<T, std::optional<std::vector<std::int32_t>>>) {
    return "value: " + json(**read).dump();
  } else {
    return "value: " + json(*read).dump();
  }
}

// Every reader meets the compact form of an array exactly as it meets the array the library
// itself reads from the same text.
TEST(ByteArrayArguments, OtherReadersSeeACompactArrayAsTheArrayItWas) {
  const std::string texts[] = {
      "[" + byteText(100) + "]",
      "[[" + byteText(100) + "],[" + byteText(kCompactByteArrayLength) + "]]",
      "[{\"rgba\":[" + byteText(100) + "]}]",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 20));
    const json compact = bodyWith(text);
    const json plain = json::parse("{\"rgba\":" + text + "}");
    EXPECT_EQ(outcome<std::string>(compact), outcome<std::string>(plain));
    EXPECT_EQ(outcome<std::uint32_t>(compact), outcome<std::uint32_t>(plain));
    EXPECT_EQ(outcome<bool>(compact), outcome<bool>(plain));
    EXPECT_EQ(outcome<double>(compact), outcome<double>(plain));
    EXPECT_EQ(outcome<ChannelId>(compact), outcome<ChannelId>(plain));
    EXPECT_EQ(outcome<std::vector<std::string>>(compact), outcome<std::vector<std::string>>(plain));
    EXPECT_EQ(outcome<std::vector<std::uint32_t>>(compact),
              outcome<std::vector<std::uint32_t>>(plain));
    EXPECT_EQ(outcome<std::vector<std::int8_t>>(compact), outcome<std::vector<std::int8_t>>(plain));
    EXPECT_EQ(outcome<std::vector<json>>(compact), outcome<std::vector<json>>(plain));
    EXPECT_EQ((outcome<std::optional<std::vector<std::int32_t>>>(compact)),
              (outcome<std::optional<std::vector<std::int32_t>>>(plain)));
    EXPECT_EQ(outcome<json>(compact), outcome<json>(plain));
  }
}

}  // namespace
}  // namespace tesvine::bridge
