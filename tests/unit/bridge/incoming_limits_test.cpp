// What a page may send the host: bodies and posted texts up to a limit, and posted calls
// answered only in the document that made them.

#include <gtest/gtest.h>

#include <string>

#include "bridge_app.h"
#include "context/page_contract.h"

namespace tesvine::bridge {
namespace {

using testing::afterAnswer;
using testing::bodyText;
using testing::BridgeApp;
using testing::headerOf;

TEST(IncomingLimits, ABodyOverTheLimitIsRefusedAndTheNextCallAnswered) {
  BridgeApp app;
  app.run([&] {
    auto request = app.callRequest("plugin:test|echo", "", "application/octet-stream");
    // One byte over the limit is enough to be refused with status 413.
    request.body = std::vector<std::uint8_t>(contract::kMaxIncomingBytes + 1, 7);
    auto refused = app.call(std::move(request));
    ASSERT_TRUE(refused->response);
    EXPECT_EQ(refused->response->status, 413);
    EXPECT_EQ(bodyText(*refused->response),
              "the call body is larger than the limit of 67108864 bytes");
    // Without this header a page of another origin could not read the refusal.
    EXPECT_EQ(headerOf(*refused->response, "Access-Control-Allow-Origin"), "*");

    auto answered = app.call(app.callRequest("plugin:test|echo", R"({"value":"still here"})"));
    ASSERT_TRUE(answered->response);
    EXPECT_EQ(bodyText(*answered->response), R"("still here")");
  });
}

TEST(IncomingLimits, APostedTextOverTheLimitIsDroppedUnread) {
  BridgeApp app;
  app.run([&] {
    const std::size_t before = app.evaluated().size();
    std::string huge = app.fallbackText("plugin:test|echo", {{"value", "x"}});
    // JSON allows trailing spaces, so the text would still be a proper call; only its length
    // stands against it.
    huge.append(contract::kMaxIncomingBytes, ' ');
    app.platform.postMessage("main", std::move(huge), testing::kLocalOrigin + "/");
    // Nothing is evaluated, so the page does not even get an error through its callback.
    EXPECT_EQ(app.evaluated().size(), before);

    app.platform.postMessage("main", app.fallbackText("plugin:test|echo", {{"value", "ok"}}),
                             testing::kLocalOrigin + "/");
    ASSERT_EQ(app.evaluated().size(), before + 1);
    EXPECT_NE(app.evaluated().back().find("runCallback(21"), std::string::npos);
  });
}

TEST(IncomingLimits, APostedCallsLateAnswerDoesNotReachTheNextDocument) {
  BridgeApp app;
  app.run([&] {
    app.platform.postMessage("main",
                             app.fallbackText("plugin:test|delay", {{"ms", 50}, {"value", "late"}}),
                             testing::kLocalOrigin + "/");
    app.platform.reload("main");
    // Counted after the reload, so that scripts the reload itself may evaluate are left out.
    const std::size_t before = app.evaluated().size();
    // A second call from the new document, answered after the first one.
    auto probe = app.call(app.callRequest("plugin:test|delay", R"({"ms":200,"value":1})"));
    afterAnswer(app, probe, [&app, before] { EXPECT_EQ(app.evaluated().size(), before); });
  });
}

TEST(IncomingLimits, OnlyTheBridgeWorldsScriptHoldsTheInvokeKey) {
  BridgeApp app;
  app.run([&] {
    const auto& relay = app.platform.webview("main")->description.messageRelay;
    ASSERT_TRUE(relay);
    EXPECT_EQ(relay->world, "tesvine-bridge");
    EXPECT_EQ(relay->handler, "ipc");
    // The page's own scripts could read a key placed in the page script, so it may appear only in
    // the script of the separate world.
    EXPECT_EQ(relay->pageScript.find(app.core->invokeKey()), std::string::npos);
    EXPECT_NE(relay->worldScript.find(app.core->invokeKey()), std::string::npos);
    // The web view is given the limit as well, with the same value that the tests above exceed.
    EXPECT_EQ(app.platform.webview("main")->description.maxIncomingBytes,
              contract::kMaxIncomingBytes);
  });
}

}  // namespace
}  // namespace tesvine::bridge
