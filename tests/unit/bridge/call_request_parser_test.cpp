/*
 * Feeds hand-built HTTP requests to parseCallRequest and checks either the parsed call or the
 * exact error text. completeRequest gives a request that parses, and the helpers after it alter
 * only its headers or body, so a failure can be put down to that change. The order of the parser's
 * checks matters as much as the texts, because a request with several faults reports just the
 * first one.
 */
#include "bridge/call_request_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesvine::bridge {
namespace {

using platform::HttpRequest;

HttpRequest completeRequest() {
  HttpRequest request;
  request.method = "POST";
  // %3A and %7C are the encoded colon and bar, so the path decodes to plugin:test|echo.
  request.url = "ipc://localhost/plugin%3Atest%7Cecho";
  request.headers = {{"Content-Type", "application/json"},
                     {"Tesvine-Invoke-Key", "k"},
                     {"Origin", "http://127.0.0.1:8000"},
                     {"Tesvine-Callback", "1"},
                     {"Tesvine-Error", "2"}};
  const std::string body = R"({"value":1})";
  request.body = std::vector<std::uint8_t>(body.begin(), body.end());
  return request;
}

// Names are compared exactly and with case, so they must be spelled as in completeRequest. A
// misspelled name removes nothing and leaves the request complete.
HttpRequest without(std::vector<std::string> names) {
  HttpRequest request = completeRequest();
  std::erase_if(request.headers, [&](const platform::HttpHeader& header) {
    return std::find(names.begin(), names.end(), header.name) != names.end();
  });
  return request;
}

HttpRequest withHeader(const std::string& name, std::string value) {
  HttpRequest request = completeRequest();
  platform::setHeader(request.headers, name, std::move(value));
  return request;
}

// An absent value and an empty string are different inputs: nullopt leaves out the header or the
// body, while an empty string gives a body of zero bytes.
HttpRequest withBody(std::optional<std::string> contentType, std::optional<std::string> body) {
  // The default header goes first, so that the one added below is the only Content-Type.
  HttpRequest request = without({"Content-Type"});
  if (contentType) request.headers.push_back({"Content-Type", *contentType});
  request.body.reset();
  if (body) request.body = std::vector<std::uint8_t>(body->begin(), body->end());
  return request;
}

// Success becomes the marker "<parsed>", so a request accepted by mistake shows up as a readable
// mismatch.
std::string failure(HttpRequest request) {
  auto parsed = parseCallRequest(std::move(request));
  return parsed ? std::string("<parsed>") : parsed.error();
}

TEST(CallRequestParser, ReadsEveryPartOfACompleteRequest) {
  auto call = parseCallRequest(completeRequest());
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->command, "plugin:test|echo");
  EXPECT_EQ(call->invokeKey, "k");
  EXPECT_EQ(call->originUrl, "http://127.0.0.1:8000");
  EXPECT_EQ(call->callback, 1u);
  EXPECT_EQ(call->error, 2u);
  EXPECT_EQ(std::get<nlohmann::json>(call->body), nlohmann::json({{"value", 1}}));
  // The count is unchanged: headers already read into fields of their own are still handed on with
  // the call.
  EXPECT_EQ(call->headers.size(), completeRequest().headers.size());
}

TEST(CallRequestParser, ReportsTheFirstFailingCheckInOrder) {
  struct Case {
    const char* what;
    HttpRequest request;
    std::string expected;
  };
  // Rows that lack several headers expect the earliest one to be named, which pins the order
  // invoke key, origin, callback, error.
  const std::vector<Case> cases = {
      {"no header at all",
       without(
           {"Content-Type", "Tesvine-Invoke-Key", "Origin", "Tesvine-Callback", "Tesvine-Error"}),
       "missing Tesvine-Invoke-Key header"},
      {"no key, no origin", without({"Tesvine-Invoke-Key", "Origin"}),
       "missing Tesvine-Invoke-Key header"},
      {"no origin, no callback", without({"Origin", "Tesvine-Callback"}), "missing Origin header"},
      {"no callback, no error", without({"Tesvine-Callback", "Tesvine-Error"}),
       "missing Tesvine-Callback header"},
      {"no error", without({"Tesvine-Error"}), "missing Tesvine-Error header"},
      {"unparseable content type before a missing key",
       [] {
         // The value "json" has no slash and so is no media type. Its error wins over the absent
         // key, which shows that the content type is parsed first.
         HttpRequest r = without({"Tesvine-Invoke-Key"});
         platform::setHeader(r.headers, "Content-Type", "json");
         return r;
       }(),
       "unknown content type"},
      {"key with a control byte", withHeader("Tesvine-Invoke-Key", "k\x01"),
       "Tesvine invoke key header value must be a string"},
      {"origin not ASCII", withHeader("Origin", "http://h\xC3\xA9.example"),
       "Origin header value must be a string"},
      {"origin not a URL", withHeader("Origin", "not a url"), "Origin header is not a valid URL"},
      {"callback not ASCII", withHeader("Tesvine-Callback", "1\x7F"),
       "Tesvine callback header value must be a string"},
      {"error not ASCII", withHeader("Tesvine-Error", "\xFF"),
       "Tesvine error header value must be a string"},
      {"error not a number", withHeader("Tesvine-Error", "two"),
       "Tesvine error header value must be a numeric string"},
      {"unknown content type", withHeader("Content-Type", "text/html"),
       "content type text/html is not implemented"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.request), c.expected) << c.what;
}

TEST(CallRequestParser, CallbackIdentifiersAreDecimalU32) {
  const std::string numeric = "Tesvine callback header value must be a numeric string";
  // Only decimal digits with at most one leading plus are accepted. That rules out the sign, the
  // fraction, the hex form and the space; a lone plus has no digits, and 4294967296 is one more
  // than a u32 can hold.
  for (const char* refused : {"-1", "1.5", "4294967296", "", "0x10", " 7", "++7", "+"}) {
    EXPECT_EQ(failure(withHeader("Tesvine-Callback", refused)), numeric) << refused;
  }
  // Leading zeros are allowed and do not mean octal.
  const std::vector<std::pair<std::string, std::uint32_t>> accepted = {
      {"4294967295", 4294967295u}, {"+7", 7u}, {"0", 0u}, {"007", 7u}};
  for (const auto& [text, value] : accepted) {
    auto call = parseCallRequest(withHeader("Tesvine-Callback", text));
    ASSERT_TRUE(call) << text << ": " << call.error();
    EXPECT_EQ(call->callback, value) << text;
  }
}

TEST(CallRequestParser, BodyFollowsTheContentType) {
  using Bytes = bridge::Bytes;
  // A failed parse is recorded here and gives a "<failed>" body, so the comparison that follows
  // fails too instead of reading a call that is not there.
  auto body = [](std::optional<std::string> type, std::optional<std::string> text) {
    auto call = parseCallRequest(withBody(std::move(type), std::move(text)));
    EXPECT_TRUE(call) << (call ? "" : call.error());
    return call ? call->body : bridge::CallBody(nlohmann::json("<failed>"));
  };
  // An empty or absent body stands for an empty object under the JSON type, although empty text is
  // not valid JSON. Without a content type the same input is zero raw bytes.
  EXPECT_EQ(body("application/json", ""), bridge::CallBody(nlohmann::json::object()));
  EXPECT_EQ(body("application/json", std::nullopt), bridge::CallBody(nlohmann::json::object()));
  EXPECT_EQ(body(std::nullopt, ""), bridge::CallBody(Bytes{}));
  EXPECT_EQ(body(std::nullopt, std::nullopt), bridge::CallBody(Bytes{}));
  // Raw bytes are passed on as they are, even where they are not valid UTF-8.
  EXPECT_EQ(body(std::nullopt, "\x01\xFF"), bridge::CallBody(Bytes{1, 255}));
  EXPECT_EQ(body("application/octet-stream", "ab"), bridge::CallBody(Bytes{'a', 'b'}));
  // The media type is matched without regard to case, and the charset parameter does not get in
  // the way.
  EXPECT_EQ(body("Application/JSON; charset=utf-8", "[1]"),
            bridge::CallBody(nlohmann::json::array({1})));
  // A content type that is not text is ignored, as if absent.
  EXPECT_EQ(body("application/json\x01", "[1]"), bridge::CallBody(Bytes{'[', '1', ']'}));
}

TEST(CallRequestParser, InvalidJsonAnswersTheParserMessage) {
  // The texts are an unclosed object, a member without a value, a trailing comma, a string that is
  // not UTF-8 and a second value after the first. Only the phrase "parse error" is checked, as the
  // rest of the message comes from the JSON library.
  for (const char* text : {"{", "{\"a\":}", "[1,]", "\"\xFF\"", "1 2"}) {
    const std::string message = failure(withBody("application/json", text));
    EXPECT_NE(message, "<parsed>") << text;
    EXPECT_NE(message.find("parse error"), std::string::npos) << message;
  }
}

TEST(CallRequestParser, RefusesJsonNestedTooDeeply) {
  // Both texts are well-formed, so depth alone decides: 100000 levels are refused and 100 are
  // accepted. The limit between them is not pinned.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_NE(failure(withBody("application/json", deep)), "<parsed>");
  const std::string fine = std::string(100, '[') + std::string(100, ']');
  EXPECT_EQ(failure(withBody("application/json", fine)), "<parsed>");
}

TEST(CallRequestParser, CommandIsTheDecodedPath) {
  // Decoded bytes that are not UTF-8 become U+FFFD, written EF BF BD. The cut-off sequence F0 9F
  // 98 gives one such character, not three. The literal with the trailing b is split because \xBDb
  // would be read as a single hex escape.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ipc://localhost/plugin%3Awindow%7Cset_title", "plugin:window|set_title"},
      {"http://ipc.localhost/plugin%3Awindow%7Ctitle", "plugin:window|title"},
      {"ipc://localhost/version?x=1#y", "version"},
      {"ipc://localhost/caf%C3%A9", "caf\xC3\xA9"},
      {"ipc://localhost/a%FFb",
       "a\xEF\xBF\xBD"
       "b"},
      {"ipc://localhost/%F0%9F%98", "\xEF\xBF\xBD"},
      {"ipc://localhost", ""},
  };
  for (const auto& [url, command] : cases) {
    HttpRequest request = completeRequest();
    request.url = url;
    auto call = parseCallRequest(std::move(request));
    // A URL without a path still parses and gives an empty command; it is the dispatch that
    // answers such a name with not found. The query and the fragment are not part of the command.
    ASSERT_TRUE(call) << url;
    EXPECT_EQ(call->command, command) << url;
  }
}

}  // namespace
}  // namespace tesvine::bridge
