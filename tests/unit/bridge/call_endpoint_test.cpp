/*
 * Sends calls to the in-process application the way a page does and checks the HTTP answers, from
 * refusals before dispatch to permission checks, argument errors and misbehaving commands. A test
 * builds a request with callRequest, sends it with app.call and hands the result to answerOf,
 * which checks what dispatched answers have in common. Answers given on the spot are read at once;
 * those from workers are read in a step that afterAnswer queues, which runs after the test body
 * has returned. Changes to the context or extra groups must be set before run, which reads them at
 * start-up.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "bridge/endpoints.h"
#include "bridge_app.h"
#include "window/window_assembly.h"

namespace tesvine::bridge {
namespace {

using testing::afterAnswer;
using testing::bodyText;
using testing::BridgeApp;
using testing::headerOf;

// The page's origin differs from that of the call scheme, so a browser hides the answer from the
// script without the first header, and hides Tesvine-Response without the second. Refusals need
// both as much as successes do.
void expectCrossOrigin(const platform::HttpResponse& response) {
  EXPECT_EQ(headerOf(response, "Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(headerOf(response, "Access-Control-Expose-Headers"), "Tesvine-Response");
}

// The answer of one call, checked to be a complete HTTP answer of a dispatched call.
struct Answer {
  // Taken from the Tesvine-Response header, not from the HTTP status; it stays false when no
  // response came.
  bool ok = false;
  std::string contentType;
  std::string body;
};

Answer answerOf(const std::shared_ptr<platform::headless::SchemeAnswer>& answer) {
  // An exact count catches a call left unanswered as well as one answered twice. Worker answers
  // must therefore be awaited before they get here.
  EXPECT_EQ(answer->answers, 1);
  EXPECT_EQ(answer->answersOffMainThread, 0);
  // The failed count above is already recorded; returning an empty Answer avoids reading a
  // response that does not exist.
  if (!answer->response) return {};
  const platform::HttpResponse& response = *answer->response;
  // A command that fails still gives 200, so this helper suits dispatched calls only: the 405 and
  // 500 answers further down would fail here.
  EXPECT_EQ(response.status, 200);
  expectCrossOrigin(response);
  const std::string status = headerOf(response, "Tesvine-Response");
  EXPECT_TRUE(status == "ok" || status == "error") << status;
  return {status == "ok", headerOf(response, "Content-Type"), bodyText(response)};
}

TEST(CallEndpoint, AnswersWhatTheCommandAnswers) {
  BridgeApp app;
  app.run([&] {
    const Answer echoed =
        answerOf(app.call(app.callRequest("plugin:test|echo", R"({"value":{"a":[1,"é"]}})")));
    EXPECT_TRUE(echoed.ok);
    EXPECT_EQ(echoed.contentType, "application/json");
    // Parsed values are compared, so spacing or the escaping of "é" in the answer does not matter.
    EXPECT_EQ(nlohmann::json::parse(echoed.body), nlohmann::json::parse(R"({"a":[1,"é"]})"));

    const Answer bytes =
        answerOf(app.call(app.callRequest("plugin:test|bytes", R"({"size":300})")));
    EXPECT_TRUE(bytes.ok);
    EXPECT_EQ(bytes.contentType, "application/octet-stream");
    ASSERT_EQ(bytes.body.size(), 300u);
    // The pattern repeats every 251 bytes: index 250 holds 250 and index 251 starts again at 0.
    // Asking for 300 bytes makes the answer cross that point.
    EXPECT_EQ(static_cast<unsigned char>(bytes.body[250]), 250);
    EXPECT_EQ(static_cast<unsigned char>(bytes.body[251]), 0);

    const Answer failed =
        answerOf(app.call(app.callRequest("plugin:test|fail", R"({"message":"no \"way\""})")));
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.contentType, "application/json");
    // An error travels as JSON text, so the body keeps its outer quotes and the escaped inner
    // ones.
    EXPECT_EQ(failed.body, R"("no \"way\"")");
  });
}

TEST(CallEndpoint, AnswersBeforeDispatchCarryTheirOwnStatus) {
  BridgeApp app;
  app.run([&] {
    // The command names nothing that exists, and the answer is still 200: a preflight is settled
    // by its method before the command counts.
    platform::HttpRequest preflight = app.callRequest("anything");
    preflight.method = "OPTIONS";
    auto options = app.call(std::move(preflight));
    ASSERT_TRUE(options->response);
    EXPECT_EQ(options->response->status, 200);
    EXPECT_TRUE(options->response->body.empty());
    EXPECT_EQ(headerOf(*options->response, "Access-Control-Allow-Headers"), "*");
    expectCrossOrigin(*options->response);

    // The lower-case "post" is refused too, because the method is compared with regard to case.
    for (const char* method : {"GET", "PUT", "DELETE", "post"}) {
      platform::HttpRequest request = app.callRequest("plugin:test|echo");
      request.method = method;
      auto refused = app.call(std::move(request));
      ASSERT_TRUE(refused->response) << method;
      EXPECT_EQ(refused->response->status, 405) << method;
      EXPECT_EQ(headerOf(*refused->response, "Content-Type"), "text/plain");
      EXPECT_EQ(bodyText(*refused->response), "only POST and OPTIONS are allowed");
      expectCrossOrigin(*refused->response);
    }

    // The callback id must be digits only; the minus sign is enough to end the call with 500
    // before any command runs.
    platform::HttpRequest unsigned_ = app.callRequest("plugin:test|echo");
    platform::setHeader(unsigned_.headers, "Tesvine-Callback", "-1");
    auto malformed = app.call(std::move(unsigned_));
    ASSERT_TRUE(malformed->response);
    EXPECT_EQ(malformed->response->status, 500);
    EXPECT_EQ(headerOf(*malformed->response, "Content-Type"), "text/plain");
    EXPECT_EQ(bodyText(*malformed->response),
              "Tesvine callback header value must be a numeric string");
    expectCrossOrigin(*malformed->response);

    std::optional<platform::HttpResponse> gone;
    // Calls the endpoint directly with a label no web view has. The callback writes to a local
    // variable, so the check below also needs the answer to come before this call returns.
    serveCallEndpoint(*app.core, "closed", app.callRequest("plugin:test|echo"),
                      [&](platform::HttpResponse response) { gone = std::move(response); });
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 500);
    EXPECT_EQ(bodyText(*gone), "failed to acquire webview reference");
    expectCrossOrigin(*gone);
  });
}

TEST(Dispatch, RefusesWhatThePermissionSetDoesNotGrant) {
  BridgeApp app;
  app.run([&] {
    auto refusal = [&](platform::HttpRequest request, const std::string& webview = "main") {
      const Answer answer = answerOf(app.call(std::move(request), webview));
      EXPECT_FALSE(answer.ok);
      return nlohmann::json::parse(answer.body).get<std::string>();
    };
    // Four ways to miss a grant: a command that was not granted, a granted key with more text
    // after it, a group name in another case, and a group without a grant. The whole key has to
    // match.
    EXPECT_EQ(refusal(app.callRequest("plugin:window|set_title", R"({"title":"x"})")),
              "Command plugin:window|set_title not allowed by ACL");
    EXPECT_EQ(refusal(app.callRequest("plugin:test|echo|more", R"({"value":1})")),
              "Command plugin:test|echo|more not allowed by ACL");
    EXPECT_EQ(refusal(app.callRequest("plugin:Test|echo", R"({"value":1})")),
              "Command plugin:Test|echo not allowed by ACL");
    EXPECT_EQ(refusal(app.callRequest("plugin:log|log")),
              "Command plugin:log|log not allowed by ACL");

    // The first three differ from the local origin in host, scheme and port respectively, the last
    // in all three. One difference makes the caller remote, and the grant covers local pages only.
    for (const char* origin : {"https://evil.example", "http://app.tesvine.com",
                               "https://app.tesvine.com:444", "http://127.0.0.1:8000"}) {
      platform::HttpRequest remote = app.callRequest("plugin:test|echo", R"({"value":1})");
      platform::setHeader(remote.headers, "Origin", origin);
      EXPECT_EQ(refusal(std::move(remote)), "Command plugin:test|echo not allowed by ACL")
          << origin;
    }

    WindowSettings other;
    // Differs from the granted label "main" only in case, so this shows that label patterns
    // respect case. The origin is still the local one and cannot be the cause of the refusal.
    other.label = "Main";
    ASSERT_TRUE(window::createWindowWithWebView(*app.core, other));
    EXPECT_EQ(refusal(app.callRequest("plugin:test|echo", R"({"value":1})"), "Main"),
              "Command plugin:test|echo not allowed by ACL");
  });
}

// The dispatcher keeps the scheme list between calls; a scheme registered or dropped while
// the application runs must count from the next call on.
TEST(Dispatch, ACustomSchemeCountsAsOwnContentFromTheNextCallOn) {
  BridgeApp app;
  app.run([&] {
    struct Step {
      std::vector<std::string> registered;
      bool answered;
    };
    const std::vector<Step> steps = {
        {{}, false},
        {{"custom"}, true},
        {{"other"}, false},  // as many schemes as before, another name
        {{"other", "custom"}, true},
        {{"other", "custom"}, true},
        {{}, false},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
      // The guard returned by lock() is a temporary that ends with this statement, so it is no
      // longer held when the call below reads the schemes.
      app.core->customSchemes().lock()->schemes = steps[i].registered;
      platform::HttpRequest request = app.callRequest("plugin:test|echo", R"({"value":1})");
      platform::setHeader(request.headers, "Origin", "custom://localhost");
      const Answer answer = answerOf(app.call(std::move(request)));
      EXPECT_EQ(answer.ok, steps[i].answered) << "step " << i << ": " << answer.body;
    }
  });
}

TEST(Dispatch, NamesWhatItCannotFind) {
  BridgeApp app;
  app.run([&] {
    auto error = [&](const std::string& command) {
      const Answer answer = answerOf(app.call(app.callRequest(command)));
      EXPECT_FALSE(answer.ok) << command;
      return nlohmann::json::parse(answer.body).get<std::string>();
    };
    // When the group is missing the message names the group; when only the command is missing it
    // names the command without its group.
    EXPECT_EQ(error("plugin:tray|new"), "plugin tray not found");
    EXPECT_EQ(error("plugin:app|register_listener"), "Command register_listener not found");
    EXPECT_EQ(error("version"), "Command version not found");
    // An empty command leaves two spaces in the message, one from each side of the missing name.
    EXPECT_EQ(error(""), "Command  not found");
  });
}

TEST(Dispatch, ArgumentErrorsReachThePage) {
  BridgeApp app;
  app.run([&] {
    auto error = [&](platform::HttpRequest request) {
      const Answer answer = answerOf(app.call(std::move(request)));
      EXPECT_FALSE(answer.ok);
      return nlohmann::json::parse(answer.body).get<std::string>();
    };
    EXPECT_EQ(error(app.callRequest("plugin:test|echo", "{}")),
              "invalid args `value` for command `echo`: command echo missing required key value");
    // A bytes body has no keys to look in, so the error names the kind of payload instead of a
    // missing key.
    EXPECT_EQ(error(app.callRequest("plugin:test|echo", "abc", "application/octet-stream")),
              "invalid args `value` for command `echo`: command echo expected a value for key "
              "value but the IPC call used a bytes payload");
    EXPECT_EQ(error(app.callRequest("plugin:test|bytes", R"({"size":"x"})")),
              "invalid args `size` for command `bytes`: invalid type: string \"x\", expected u32");
    EXPECT_EQ(error(app.callRequest("plugin:test|bytes", R"({"size":1.5})")),
              "invalid args `size` for command `bytes`: invalid type: floating point `1.5`, "
              "expected u32");
  });
}

TEST(Dispatch, DropsACallWithAWrongInvokeKeyWithoutAnAnswer) {
  BridgeApp app;
  app.run([&] {
    const std::string realKey = app.core->invokeKey();
    // Besides an unrelated key, these are the real key with one character added, the real key
    // without its first character, and an empty one, so comparing only a part of the key would not
    // pass.
    const std::vector<std::string> wrongKeys = {"WRONG-KEY-0123456789", realKey + "x",
                                                realKey.substr(1), ""};
    for (const std::string& wrong : wrongKeys) {
      platform::HttpRequest request = app.callRequest("plugin:test|echo", R"({"value":1})");
      platform::setHeader(request.headers, "Tesvine-Invoke-Key", wrong);
      ::testing::internal::CaptureStderr();
      auto answer = app.call(std::move(request));
      const std::string printed = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(answer->answers, 0) << wrong;
      EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
      EXPECT_EQ(printed.find(realKey), std::string::npos);
      // Searching for an empty string succeeds at position 0, so the check would fail for the
      // empty key whatever was printed.
      if (!wrong.empty()) {
        EXPECT_EQ(printed.find(wrong), std::string::npos);
      }
    }
    // The message endpoint drops it the same way.
    const std::size_t before = app.evaluated().size();
    // An answer on this path would reach the page as an evaluated script, so an unchanged number
    // of scripts means none was sent.
    app.platform.postMessage("main",
                             nlohmann::json{{"cmd", "plugin:test|echo"},
                                            {"callback", 1},
                                            {"error", 2},
                                            {"payload", {{"value", 1}}},
                                            {"__TESVINE_INVOKE_KEY__", "WRONG-KEY-0123456789"}}
                                 .dump(),
                             testing::kLocalOrigin + "/");
    EXPECT_EQ(app.evaluated().size(), before);
  });
}

// A group that misbehaves in every way a command can.
class FaultyGroup final : public bridge::CommandGroup {
 public:
  std::string_view name() const override { return "faulty"; }
  bool handle(AppCore& core, bridge::Invocation invocation) override {
    if (invocation.command == "throw") throw std::runtime_error("it broke");
    // Claims the command but lets the resolver go unused; the call must still end in an error.
    if (invocation.command == "drop") return true;
    if (invocation.command == "twice") {
      invocation.resolver.resolve(bridge::CallAnswer::json("1"));
      invocation.resolver.resolve(bridge::CallAnswer::json("2"));
      return true;
    }
    if (invocation.command == "drop_later") {
      // The task's copy of the resolver outlives handle and is released without use once the task
      // is done, so the missing answer shows only later.
      core.spawn([resolver = invocation.resolver] {});
      return true;
    }
    // Answers and then reports the command as not handled; the "not found" error must not follow
    // the answer.
    if (invocation.command == "answer_and_deny") {
      invocation.resolver.resolve(bridge::CallAnswer::json("3"));
      return false;
    }
    return false;
  }
};

TEST(Dispatch, EveryDispatchedCallIsAnsweredExactlyOnce) {
  BridgeApp app;
  app.extraGroups.push_back(std::make_shared<FaultyGroup>());
  app.adjustContext = [](ApplicationContext& context) {
    for (const char* command :
         {"throw", "drop", "twice", "drop_later", "answer_and_deny", "none"}) {
      // Without these grants the permission check would refuse the calls before they reach the
      // group. "none" is granted as well, so that its error comes from handle returning false.
      testing::grantToMain(context.accessPolicy, std::string("plugin:faulty|") + command);
    }
  };
  app.run([&] {
    const Answer thrown = answerOf(app.call(app.callRequest("plugin:faulty|throw")));
    EXPECT_FALSE(thrown.ok);
    EXPECT_EQ(thrown.body, "\"it broke\"");

    const Answer dropped = answerOf(app.call(app.callRequest("plugin:faulty|drop")));
    EXPECT_FALSE(dropped.ok);
    EXPECT_EQ(dropped.body, "\"command drop ended without an answer\"");

    // The first answer wins: the body is 1, and answerOf confirms that the second was not
    // delivered.
    const Answer twice = answerOf(app.call(app.callRequest("plugin:faulty|twice")));
    EXPECT_TRUE(twice.ok);
    EXPECT_EQ(twice.body, "1");

    const Answer denied = answerOf(app.call(app.callRequest("plugin:faulty|answer_and_deny")));
    EXPECT_EQ(denied.body, "3");

    const Answer unknown = answerOf(app.call(app.callRequest("plugin:faulty|none")));
    EXPECT_EQ(unknown.body, "\"Command none not found\"");

    auto later = app.call(app.callRequest("plugin:faulty|drop_later"));
    afterAnswer(app, later, [later] {
      const Answer answer = answerOf(later);
      EXPECT_FALSE(answer.ok);
      EXPECT_EQ(answer.body, "\"command drop_later ended without an answer\"");
    });
  });
}

TEST(Dispatch, AnswersFromWorkersArriveOnTheMainThread) {
  BridgeApp app;
  app.run([&] {
    auto slow = app.call(app.callRequest("plugin:test|delay", R"({"ms":20,"value":"slow"})"));
    auto fast = app.call(app.callRequest("plugin:test|delay", R"({"ms":0,"value":"fast"})"));
    // The test body occupies the main thread, where answers are delivered, so the count is still 0
    // here.
    EXPECT_EQ(slow->answers, 0);
    afterAnswer(app, slow, [slow, fast] {
      EXPECT_EQ(answerOf(slow).body, "\"slow\"");
      EXPECT_EQ(answerOf(fast).body, "\"fast\"");
    });
  });
}

TEST(Dispatch, TheChannelFetchNeedsNoGrant) {
  BridgeApp app;
  // Runs after the test group's grants were added, so it removes those along with the built-in
  // ones.
  app.adjustContext = [](ApplicationContext& context) { context.accessPolicy.granted.clear(); };
  app.run([&] {
    // The complaint about the header shows that the fetch got past the permission check, while the
    // echo below is refused under the same empty grants.
    const Answer fetched = answerOf(app.call(app.callRequest("plugin:__TESVINE_CHANNEL__|fetch")));
    EXPECT_EQ(fetched.body, "\"missing channel id header\"");
    const Answer other = answerOf(app.call(app.callRequest("plugin:test|echo", R"({"value":1})")));
    EXPECT_EQ(other.body, "\"Command plugin:test|echo not allowed by ACL\"");
  });
}

}  // namespace
}  // namespace tesvine::bridge
