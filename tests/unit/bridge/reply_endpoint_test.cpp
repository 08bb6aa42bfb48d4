/*
 * Posts call texts to the reply endpoint and checks the texts that come back. A message is a key
 * line, an origin line and the call as JSON; callText() builds it, post() sends it through the
 * test platform, and replies() does both with the right key. A reply starts with a letter for its
 * kind: o for a JSON result, e for an error, a for bytes written as numbers, b for bytes left to
 * be fetched, r for bytes sent beside the text, and x for a message that could not be read as a
 * call. The callback numbers follow where a call was read.
 */
#include <gtest/gtest.h>

#include <memory>

#include "bridge/endpoints.h"
#include "bridge/reply_message.h"
#include "bridge_app.h"
#include "context/page_contract.h"

namespace tesvine::bridge {
namespace {

using testing::afterAnswer;
using testing::bodyText;
using testing::BridgeApp;
using testing::headerOf;
using testing::kLocalOrigin;

// What the bridge world posts for one call: key, origin, then the call as JSON.
std::string callText(const std::string& key, const std::string& origin, const std::string& command,
                     const nlohmann::json& payload) {
  // The numbers are fixed, so an answer that begins with o21 went to the success callback and one
  // with e22 to the error callback. dump() without an indent writes no line breaks.
  const nlohmann::json call = {{"cmd", command},
                               {"callback", 21},
                               {"error", 22},
                               {"payload", payload},
                               {"options", nullptr}};
  return key + "\n" + origin + "\n" + call.dump();
}

// Every reply that posting `text` brought.
struct Replies {
  // Keeps a list and not just the last reply, so a call that is answered twice, or not at all,
  // fails the comparison.
  std::vector<std::string> texts;
};

// The callback shares ownership of the list, so a reply that came after the return would still
// have a valid place to go. The returned copy holds what arrived during the call itself.
Replies post(BridgeApp& app, std::string text, const std::string& webview = "main") {
  auto replies = std::make_shared<Replies>();
  app.platform.postMessageWithReply(
      webview, std::move(text), [replies](std::string reply) { replies->texts.push_back(reply); });
  return *replies;
}

// Uses the right key and, unless told otherwise, the local origin, so a refusal seen through this
// helper comes from the command, its payload or the shown document.
std::vector<std::string> replies(BridgeApp& app, const std::string& command,
                                 const nlohmann::json& payload,
                                 const std::string& origin = kLocalOrigin) {
  return post(app, callText(app.core->invokeKey(), origin, command, payload)).texts;
}

using Texts = std::vector<std::string>;

TEST(ReplyEndpoint, AnswersAndRefusalsAreThoseOfTheDispatcher) {
  BridgeApp app;
  app.run([&] {
    EXPECT_EQ(replies(app, "plugin:test|echo", {{"value", {{"a", 1}}}}), Texts{R"(o21 {"a":1})"});
    EXPECT_EQ(replies(app, "plugin:test|echo", {{"value", "s"}}), Texts{R"(o21 "s")"});
    EXPECT_EQ(replies(app, "plugin:window|set_title", {{"title", "x"}}),
              Texts{R"(e22 "Command plugin:window|set_title not allowed by ACL")"});
    EXPECT_EQ(replies(app, "plugin:test|fail", {{"message", "m"}}), Texts{R"(e22 "m")"});
    // A plugin that does not exist gets the permission refusal and not a not-found error, so the
    // permission check comes before the lookup.
    EXPECT_EQ(replies(app, "plugin:nothing|here", nullptr),
              Texts{R"(e22 "Command plugin:nothing|here not allowed by ACL")"});
    EXPECT_EQ(
        replies(app, "plugin:test|bytes", {{"size", "x"}}),
        Texts{
            R"(e22 "invalid args `size` for command `bytes`: invalid type: string \"x\", expected u32")"});
    EXPECT_EQ(replies(app, "plugin:test|bytes", {{"size", 3}}), Texts{"a21 [0,1,2]"});
  });
}

TEST(ReplyEndpoint, LargeByteAnswersWaitForTheSchemeFetchIntact) {
  BridgeApp app;
  app.run([&] {
    const Texts reply = replies(app, "plugin:test|bytes", {{"size", 3000}});
    ASSERT_EQ(reply.size(), 1u);
    const std::string prefix = "b21 22 ";
    ASSERT_TRUE(reply[0].starts_with(prefix)) << reply[0];
    // What follows the two callback numbers is the id under which the bytes wait; the fetch below
    // sends it back in a header.
    const std::string dataId = reply[0].substr(prefix.size());

    platform::HttpRequest fetch = app.callRequest(std::string(contract::kChannelFetchCommand), "");
    fetch.headers.push_back({"Tesvine-Channel-Id", dataId});
    auto answer = app.call(fetch);
    afterAnswer(app, answer, [answer] {
      ASSERT_TRUE(answer->response);
      EXPECT_EQ(headerOf(*answer->response, "Tesvine-Response"), "ok");
      const std::string body = bodyText(*answer->response);
      ASSERT_EQ(body.size(), 3000u);
      for (std::size_t i = 0; i < body.size(); ++i) {
        // The pattern repeats after 251 bytes, which does not line up with blocks of a power of
        // two, so a swapped or repeated block would show. The cast matters where char is signed:
        // values from 128 up would compare as negative.
        ASSERT_EQ(static_cast<unsigned char>(body[i]), i % 251) << i;
      }
    });
  });
}

// A transport that carries bytes beside the text: what each answer sent, and how.
struct BytesReplies {
  std::vector<std::string> texts;
  std::vector<std::pair<std::string, Bytes>> withBytes;
};

TEST(ReplyEndpoint, LargeByteAnswersTravelBesideTheTextWhereTheTransportCarriesBytes) {
  BridgeApp app;
  app.run([&] {
    auto got = std::make_shared<BytesReplies>();
    platform::MessageReplier replier([got](std::string text) { got->texts.push_back(text); });
    // Setting this member is what offers the byte route. With a plain callback, as in the test
    // above, the same 3000 bytes are left for a fetch.
    replier.withBytes = [got](std::string text, Bytes bytes) {
      got->withBytes.emplace_back(std::move(text), std::move(bytes));
    };
    // Small bytes still go as their values, and more than 16 MiB are parked.
    for (const int size : {3, 3000, 16 * 1024 * 1024 + 1}) {
      app.platform.postMessageWithReply(
          "main",
          callText(app.core->invokeKey(), kLocalOrigin, "plugin:test|bytes", {{"size", size}}),
          replier);
    }
    // The three sizes take three routes: 3 bytes become numbers in the text, 3000 go through
    // withBytes, and 16777217, one over 16 MiB, are parked. The plain texts are therefore those of
    // the first and the last call.
    ASSERT_EQ(got->texts.size(), 2u);
    EXPECT_EQ(got->texts[0], "a21 [0,1,2]");
    EXPECT_TRUE(got->texts[1].starts_with("b21 22 ")) << got->texts[1];
    ASSERT_EQ(got->withBytes.size(), 1u);
    EXPECT_EQ(got->withBytes[0].first, "r21 22 3000");
    const Bytes& bytes = got->withBytes[0].second;
    ASSERT_EQ(bytes.size(), 3000u);
    for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], i % 251) << i;
  });
}

// A raw payload that came beside the text (from the engine's direct-call function) is the
// call's body in place of the JSON one.
TEST(ReplyEndpoint, ARawPayloadBesideTheTextIsTheCallsBody) {
  BridgeApp app;
  app.run([&] {
    Texts got;
    for (std::optional<Bytes> body :
         {std::optional<Bytes>(Bytes{0, 255, 7}), std::optional<Bytes>()}) {
      // Calls the endpoint directly because post() has no way to pass a body. The call text is the
      // same in both rounds, so the body alone decides between the echo and the error.
      receiveCallWithReply(
          *app.core, "main",
          callText(app.core->invokeKey(), kLocalOrigin, "plugin:test|echo_bytes", nullptr),
          [&](std::string text) { got.push_back(text); }, std::move(body));
    }
    EXPECT_EQ(got, (Texts{"a21 [0,255,7]", R"(e22 "echo_bytes takes a raw payload")"}));
  });
}

TEST(ReplyEndpoint, TheOriginIsTheOneTheBridgeWorldReports) {
  BridgeApp app;
  app.run([&] {
    // The page's own headers name no origin that counts.
    nlohmann::json call = {{"cmd", "plugin:test|echo"},
                           {"callback", 21},
                           {"error", 22},
                           {"payload", {{"value", 1}}},
                           {"options", {{"headers", {{"Origin", "https://evil.example"}}}}}};
    // The origin line says local while the header inside the options names another site; the
    // successful answer shows that the line decides.
    EXPECT_EQ(post(app, app.core->invokeKey() + "\n" + kLocalOrigin + "\n" + call.dump()).texts,
              Texts{"o21 1"});

    // A remote document the view shows is refused what only local ones are granted.
    ASSERT_TRUE(app.platform.navigate("main", "https://evil.example/page"));
    // The view was navigated first so that the reported origin matches the shown document. The
    // refusal then comes from the permissions and not from the check for a replaced document.
    EXPECT_EQ(replies(app, "plugin:test|echo", {{"value", 1}}, "https://evil.example"),
              Texts{R"(e22 "Command plugin:test|echo not allowed by ACL")"});
  });
}

TEST(ReplyEndpoint, ACallFromADocumentNoLongerShownIsRefused) {
  BridgeApp app;
  app.run([&] {
    ASSERT_TRUE(app.platform.navigate("main", "https://evil.example/page"));
    // The local document that was replaced still had a call on its way.
    EXPECT_EQ(replies(app, "plugin:test|echo", {{"value", 1}}),
              Texts{R"(e22 "the calling document is no longer shown")"});
    // A neighbour sharing a prefix is another origin.
    ASSERT_TRUE(app.platform.navigate("main", kLocalOrigin + ".evil.example/"));
    // The new URL begins with the whole local origin, so a plain prefix comparison would let this
    // call through.
    EXPECT_EQ(replies(app, "plugin:test|echo", {{"value", 1}}),
              Texts{R"(e22 "the calling document is no longer shown")"});
  });
}

TEST(ReplyEndpoint, AWrongOrMissingKeyGetsNoAnswer) {
  BridgeApp app;
  app.run([&] {
    std::string wrong = app.core->invokeKey();
    // Changes the first character to one that surely differs and keeps the length, so the key is
    // wrong in content alone.
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    for (const std::string& key : {wrong, std::string()}) {
      // Tells the two cases apart by length, 0 for the missing key, without printing the key.
      SCOPED_TRACE(key.size());
      EXPECT_EQ(post(app, callText(key, kLocalOrigin, "plugin:test|echo", {{"value", 1}})).texts,
                Texts{});
    }
  });
}

TEST(ReplyEndpoint, TextsThatAreNoCallGetAClearError) {
  BridgeApp app;
  app.run([&] {
    const std::string key = app.core->invokeKey();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "xthe message has no invoke key line"},
        {key + kLocalOrigin, "xthe message has no invoke key line"},
        {key + "\n" + kLocalOrigin, "xthe message has no origin line"},
        {key + "\n" + kLocalOrigin + "\n{", "x[json.exception.parse_error.101] parse error"},
        {key + "\n" + kLocalOrigin + R"(
{"cmd":"x","callback":1,"error":2})",
         "xmissing field `payload`"},
        {key + "\n" + kLocalOrigin + R"(
{"cmd":"x","callback":-1,"error":2,"payload":null})",
         "xinvalid value: integer `-1`, expected u32"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
      // The expected text is compared as a beginning, since the JSON parser adds its own details
      // after it. A call with a missing payload also gets x, although its callback numbers could
      // be read.
      const auto& [text, start] = cases[i];
      SCOPED_TRACE(i);
      const Texts reply = post(app, text).texts;
      ASSERT_EQ(reply.size(), 1u);
      EXPECT_TRUE(reply[0].starts_with(start)) << reply[0];
      // An error text may quote part of its input, so each reply is searched for the key.
      EXPECT_EQ(reply[0].find(key), std::string::npos);
    }
    // An origin that is no URL (an opaque one) is the call's error.
    EXPECT_EQ(post(app, callText(key, "null", "plugin:test|echo", {{"value", 1}})).texts,
              Texts{R"(e22 "the calling document's origin \"null\" is not a valid URL")"});

    // A valid call padded with spaces to one byte over the limit. Trailing spaces are allowed in
    // JSON, so the size is the one thing wrong with it.
    std::string large = callText(key, kLocalOrigin, "plugin:test|echo", {{"value", 1}});
    large.resize(contract::kMaxIncomingBytes + 1, ' ');
    EXPECT_EQ(post(app, std::move(large)).texts,
              Texts{"xthe message is larger than the limit of 67108864 bytes"});
  });
}

TEST(ReplyEndpoint, NothingAnswersForAWebViewThatIsGone) {
  BridgeApp app;
  app.run([&] {
    int answered = 0;
    // Key, origin and call are all in order; the label alone names a web view that does not exist,
    // and not even an error is sent.
    receiveCallWithReply(
        *app.core, "closed",
        callText(app.core->invokeKey(), kLocalOrigin, "plugin:test|echo", {{"value", 1}}),
        [&](std::string) { ++answered; });
    EXPECT_EQ(answered, 0);
  });
}

}  // namespace
}  // namespace tesvine::bridge
