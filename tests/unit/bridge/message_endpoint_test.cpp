#include <gtest/gtest.h>

#include "bridge/channel.h"
#include "bridge/endpoints.h"
#include "bridge/page_scripts.h"
#include "bridge_app.h"
#include "context/page_contract.h"

namespace tesvine::bridge {
namespace {

using testing::BridgeApp;
using testing::kLocalOrigin;
using tesvine::testing::jsonObjectOfSize;

const std::string kRun = "window.__TESVINE_INTERNALS__.runCallback(";

// The scripts that posting `text` caused.
std::vector<std::string> post(BridgeApp& app, const std::string& text,
                              const std::string& documentUrl = kLocalOrigin + "/index.html",
                              bool topDocument = true) {
  const std::size_t before = app.evaluated().size();
  app.platform.postMessage("main", text, documentUrl, topDocument);
  return {app.evaluated().begin() + static_cast<std::ptrdiff_t>(before), app.evaluated().end()};
}

TEST(MessageEndpoint, ATextThatIsNoCallOnlyReachesTheConsole) {
  BridgeApp app;
  app.run([&] {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{", "parse error"},
        {"5", "invalid type: integer `5`"},
        {R"({"cmd":"x"})", "missing field `callback`"},
        {R"({"cmd":"x","callback":1,"error":2,"__TESVINE_INVOKE_KEY__":"k"})",
         "missing field `payload`"},
        {R"({"cmd":"x","callback":-1,"error":2,"payload":null,"__TESVINE_INVOKE_KEY__":"k"})",
         "invalid value: integer `-1`, expected u32"},
        {R"({"cmd":"x","callback":1,"error":2,"payload":null,"options":{"headers":{"a":1}},"__TESVINE_INVOKE_KEY__":"k"})",
         "invalid type: integer `1`, expected a string"},
        {R"({"cmd":"x","callback":1,"error":2,"payload":null,"options":{"customProtocolIpcBlocked":"yes"},"__TESVINE_INVOKE_KEY__":"k"})",
         "expected a boolean"},
        {R"({"cmd":"x","callback":1,"error":2,"payload":null})",
         "missing field `__TESVINE_INVOKE_KEY__`"},
    };
    for (const auto& [text, cause] : cases) {
      const auto scripts = post(app, text);
      ASSERT_EQ(scripts.size(), 1u) << text;
      EXPECT_TRUE(scripts[0].starts_with("console.error(\"")) << scripts[0];
      EXPECT_TRUE(scripts[0].ends_with("\")")) << scripts[0];
      EXPECT_NE(scripts[0].find(cause), std::string::npos) << scripts[0];
    }
  });
}

TEST(MessageEndpoint, AnswersThroughTheCallbacks) {
  BridgeApp app;
  app.run([&] {
    EXPECT_EQ(post(app, app.fallbackText("plugin:window|set_title", {{"title", "x"}})),
              std::vector<std::string>{
                  kRun + R"(22, "Command plugin:window|set_title not allowed by ACL"))"});
    EXPECT_EQ(post(app, app.fallbackText("plugin:test|echo", {{"value", {{"a", 1}}}}, false)),
              std::vector<std::string>{kRun + R"(21, {"a":1}))"});
    EXPECT_EQ(post(app, app.fallbackText("plugin:test|echo", {{"value", "s"}}, false)),
              std::vector<std::string>{kRun + R"(21, "s"))"});
    EXPECT_EQ(post(app, app.fallbackText("plugin:test|fail", {{"message", "m"}})),
              std::vector<std::string>{kRun + R"(22, "m"))"});
    EXPECT_EQ(post(app, app.fallbackText("plugin:test|bytes", {{"size", 3}}, true)),
              std::vector<std::string>{kRun + "21, [0,1,2])"});
    EXPECT_EQ(post(app, app.fallbackText("plugin:test|bytes", {{"size", 3}}, false)),
              std::vector<std::string>{kRun + "21, new Uint8Array([0,1,2]).buffer)"});
  });
}

// The engine names the posting document; nothing the page writes (an Origin header of its
// own) changes that. A child frame is judged as itself; a top document other than the one
// committed last (one that was replaced, or one the web view is only loading) acts for nobody.
TEST(MessageEndpoint, TheOriginIsThePostingDocument) {
  BridgeApp app;
  app.run([&] {
    nlohmann::json message =
        nlohmann::json::parse(app.fallbackText("plugin:test|echo", {{"value", 1}}));
    message["options"]["headers"] = {{"Origin", kLocalOrigin}};
    const struct {
      std::string documentUrl;
      bool topDocument;
      std::string answer;
    } cases[] = {
        {"https://evil.example/page", false,
         R"(22, "Command plugin:test|echo not allowed by ACL"))"},
        {kLocalOrigin, true, "21, 1)"},
        {kLocalOrigin + "/other/page", false, "21, 1)"},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(post(app, message.dump(), c.documentUrl, c.topDocument),
                std::vector<std::string>{kRun + c.answer})
          << c.documentUrl;
    }
    // A top document of another origin is not the one shown: it gets no answer, and its call
    // runs nowhere (the echo would answer).
    EXPECT_TRUE(post(app, message.dump(), "https://evil.example").empty());
    // Once the view has committed a remote page, the app's own page is the one replaced.
    app.platform.navigate("main", "https://evil.example/page");
    EXPECT_TRUE(post(app, message.dump(), kLocalOrigin).empty());
    EXPECT_TRUE(app.platform.webview("main")->evaluatedElsewhere.empty());
  });
}

TEST(MessageEndpoint, LargeObjectsTakeAChannelUnlessTheSchemeIsBlocked) {
  BridgeApp app;
  app.run([&] {
    const std::string large = jsonObjectOfSize(20000).value();
    const auto blocked =
        post(app, app.fallbackText("plugin:test|json_size", {{"size", 20000}}, true));
    EXPECT_EQ(blocked, std::vector<std::string>{kRun + "21, " + jsonParseExpression(large) + ")"});

    const auto open =
        post(app, app.fallbackText("plugin:test|json_size", {{"size", 20000}}, false));
    ASSERT_EQ(open.size(), 1u);
    const std::string prefix =
        "window.__TESVINE_INTERNALS__.invoke('plugin:__TESVINE_CHANNEL__|fetch', null, { headers: "
        "{ 'Tesvine-Channel-Id': '";
    ASSERT_TRUE(open[0].starts_with(prefix)) << open[0];
    EXPECT_TRUE(open[0].ends_with("' } }).then((response) => " + kRun +
                                  "21, response)).catch(console.error)"))
        << open[0];
    const std::string dataId =
        open[0].substr(prefix.size(), open[0].find('\'', prefix.size()) - prefix.size());

    // The fallback fetch of that data is answered directly, never through another channel.
    nlohmann::json fetchMessage =
        nlohmann::json::parse(app.fallbackText("plugin:__TESVINE_CHANNEL__|fetch", nullptr, false));
    fetchMessage["options"]["headers"] = {{"Tesvine-Channel-Id", dataId}};
    EXPECT_EQ(post(app, fetchMessage.dump()),
              std::vector<std::string>{kRun + "21, " + jsonParseExpression(large) + ")"});
    EXPECT_EQ(post(app, fetchMessage.dump()),
              std::vector<std::string>{kRun + R"(22, "data not found"))"});
  });
}

// An answer the channel cannot carry fails the call with the reason; the next call is
// answered as usual.
TEST(MessageEndpoint, AnAnswerOverTheChannelLimitFailsTheCallWithItsText) {
  BridgeApp app;
  app.run([&] {
    const auto refused =
        post(app, app.fallbackText("plugin:test|bytes",
                                   {{"size", contract::kMaxChannelMessageBytes + 1}}, false));
    EXPECT_EQ(
        refused,
        std::vector<std::string>{
            kRun + R"(22, "the channel message is larger than the limit of 67108864 bytes"))"});
    EXPECT_EQ(app.core->pendingChannelData().lock()->size(), 0u);
    EXPECT_EQ(post(app, app.fallbackText("plugin:test|echo", {{"value", 3}}, false)),
              std::vector<std::string>{kRun + "21, 3)"});
  });
}

TEST(MessageEndpoint, DropsTextsForAWebViewThatIsGone) {
  BridgeApp app;
  app.run([&] {
    const std::size_t before = app.evaluated().size();
    receivePostedMessage(*app.core, "closed", app.fallbackText("plugin:test|echo", {{"value", 1}}),
                         kLocalOrigin + "/");
    receivePostedMessage(*app.core, "closed", "{", kLocalOrigin + "/");
    EXPECT_EQ(app.evaluated().size(), before);
  });
}

}  // namespace
}  // namespace tesvine::bridge
