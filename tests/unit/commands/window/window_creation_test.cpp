// Creating windows through the window and web-view groups, with grants only tests have: the
// window record read from `options`, the same assembly as the configured window, the
// creation events, and labels that are taken or malformed.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "commands/event/builtin_events.h"
#include "commands/event/host_listeners.h"
#include "support/test_command_group.h"
#include "unit/commands/group_calls.h"

namespace tesvine::commands {
namespace {

using group_calls::Answer;
using group_calls::BridgeApp;
using group_calls::Call;
using group_calls::callInTurn;

// The first test runs its whole sequence once per entry, so both commands must give the same
// answers, events and web-view contents for the same `options` record. A difference between the
// two groups shows up under the SCOPED_TRACE name.
constexpr const char* kCreateCommands[] = {"plugin:window|create",
                                           "plugin:webview|create_webview_window"};

// Assigned to `BridgeApp::adjustContext` by the tests that create windows. The default bundles
// grant neither creation command to pages, so without it the calls would fail the access check and
// their arguments would not be tested.
void grantCreation(ApplicationContext& context) {
  tesvine::testing::grantWindowCreation(context.accessPolicy);
}

// "<event name> <payload>" for every emission of the built-in events named, in order.
std::shared_ptr<std::vector<std::string>> hear(BridgeApp& app,
                                               std::initializer_list<std::string_view> suffixes) {
  // Shared ownership, because the listeners stay registered after this function returns. Each one
  // holds a copy of the pointer, and so does the test that reads the list later.
  auto heard = std::make_shared<std::vector<std::string>>();
  auto& listeners = app.core->attachments().get<event::HostListeners>();
  for (std::string_view suffix : suffixes) {
    // The lambda copies the `string_view`, not its characters, so `suffixes` must refer to text
    // that outlives the listeners. The callers pass string literals, which do.
    listeners.listen(event::EventName::forEmission(event::builtinEventName(suffix)).value(),
                     EventTarget::any(),
                     [heard, suffix](const event::EventName&, const std::string& payload) {
                       // The payload is appended as raw JSON text, so a null payload stays
                       // visible: `destroyed` with no data is stored as "destroyed null".
                       heard->push_back(std::string(suffix) + " " + payload);
                     });
  }
  // The caller has to call this before the commands it wants to observe, since emissions from
  // before `listen` are not collected.
  return heard;
}

// The ten calls form one story, and `answers[n]` belongs to the n-th call counted from zero. Calls
// 1 to 5 need the new window to exist, call 6 repeats the creation while the label is taken, call
// 7 destroys it, and calls 8 and 9 look for it afterwards. Moving a call changes what later
// indexes mean.
TEST(WindowCreation, ACreatedWindowIsAnnouncedFoundByItsLabelAndDestroyable) {
  for (const char* create : kCreateCommands) {
    SCOPED_TRACE(create);
    // A fresh application per command frees the label `second` again and starts each round with
    // `main` alone.
    BridgeApp app;
    app.adjustContext = grantCreation;
    app.run([&] {
      auto heard = hear(app, {"window-created", "webview-created", "destroyed"});
      const nlohmann::json options = {{"label", "second"},
                                      {"title", "Second"},
                                      {"width", 400},
                                      {"height", 300},
                                      {"url", "pages/second.html"}};
      callInTurn(app,
                 {{create, {{"options", options}}},
                  {"plugin:window|get_all_windows"},
                  {"plugin:window|title", {{"label", "second"}}},
                  {"plugin:window|inner_size", {{"label", "second"}}},
                  {"plugin:webview|get_all_webviews"},
                  {"plugin:webview|webview_size", {{"label", "second"}}},
                  {create, {{"options", options}}},
                  {"plugin:window|destroy", {{"label", "second"}}},
                  {"plugin:window|get_all_windows"},
                  {"plugin:window|title", {{"label", "second"}}}},
                 [&app, heard](const std::vector<Answer>& answers) {
                   // Streaming the value prints the error text when creation is refused, which a
                   // bare boolean failure would hide.
                   EXPECT_TRUE(answers[0].ok) << answers[0].value;
                   EXPECT_EQ(answers[0].value, nullptr);
                   EXPECT_EQ(answers[1].value.dump(), R"(["main","second"])");
                   EXPECT_EQ(answers[2].value, "Second");
                   // Compared as text because key order is part of the answer's shape. A parsed
                   // nlohmann::json object sorts its keys, so `value` could not tell width-first
                   // from height-first.
                   EXPECT_EQ(answers[3].text, R"({"width":400,"height":300})");
                   EXPECT_EQ(answers[4].text, R"([{"window_label":"main","label":"main"},)"
                                              R"({"window_label":"second","label":"second"}])");
                   EXPECT_EQ(answers[5].text, R"({"width":400,"height":300})");
                   // The second creation is identical to the first, so the taken label is what
                   // stops it. The event list below must therefore hold one `window-created`, not
                   // two.
                   EXPECT_EQ(answers[6].value, "a window with label `second` already exists");
                   EXPECT_TRUE(answers[7].ok) << answers[7].value;
                   EXPECT_EQ(answers[8].value.dump(), R"(["main"])");
                   EXPECT_EQ(answers[9].value, "window not found");

                   // The web view loads the record's app path against the web-content base and
                   // tells its pages their own labels.
                   auto webview = app.platform.webview("second");
                   // ASSERT rather than EXPECT, since the pointer is dereferenced on the next
                   // line. It leaves this lambda only.
                   ASSERT_NE(webview, nullptr);
                   EXPECT_EQ(webview->description.url, "https://app.tesvine.com/pages/second.html");
                   // One matching script is enough; the check does not depend on how many start
                   // scripts there are or on their order.
                   bool labelled = false;
                   for (const auto& script : webview->description.startScripts) {
                     labelled |= script.source.find(R"(label: "second")") != std::string::npos;
                   }
                   EXPECT_TRUE(labelled);
                   // The backend keeps the record of a destroyed window, so the lookup still
                   // yields an object and `alive` tells the two states apart.
                   EXPECT_FALSE(app.platform.window("second")->alive);
                   EXPECT_TRUE(app.platform.window("main")->alive);
                   // The whole list is compared, which fixes the order: window before web view,
                   // destruction last. It also shows that the refused duplicate emitted nothing.
                   EXPECT_EQ(*heard,
                             (std::vector<std::string>{R"(window-created {"label":"second"})",
                                                       R"(webview-created {"label":"second"})",
                                                       "destroyed null"}));
                 });
    });
  }
}

// All the cases share one application, so a window made by mistake in an early case would still
// show in the final listing, the record count or the events.
TEST(WindowCreation, RecordsThatCannotBeMadeCreateNothing) {
  struct Case {
    const char* create;
    nlohmann::json body;
    std::string error;  // the whole text, or its beginning when it ends in "..."
  };
  const std::vector<Case> cases{
      {"plugin:window|create", nlohmann::json::object(),
       "invalid args `options` for command `create`: command create missing required key "
       "options"},
      {"plugin:window|create",
       {{"options", {{"minwidth", 900}}}},
       "invalid args `options` for command `create`: unknown field `minwidth`, expected one "
       "of ..."},
      {"plugin:webview|create_webview_window",
       {{"options", {{"label", "x"}, {"center", nullptr}}}},
       "invalid args `options` for command `create_webview_window`: ..."},
      {"plugin:window|create",
       {{"options", nlohmann::json::array()}},
       "invalid args `options` for command `create`: ..."},
      // The record's default label is the configured window's.
      {"plugin:window|create",
       {{"options", nlohmann::json::object()}},
       "a window with label `main` already exists"},
      {"plugin:webview|create_webview_window",
       {{"options", {{"label", "main"}}}},
       "a window with label `main` already exists"},
      {"plugin:window|create",
       {{"options", {{"label", "two words"}}}},
       "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`."},
      {"plugin:window|create",
       {{"options", {{"label", "x"}, {"url", "data:text/html,hi"}}}},
       "data URLs are not allowed as the start URL of a web view"},
  };
  BridgeApp app;
  app.adjustContext = grantCreation;
  app.run([&] {
    auto heard = hear(app, {"window-created", "webview-created"});
    std::vector<Call> calls;
    // Calls are added in the order of `cases`, so `answers[i]` belongs to `cases[i]`. The listing
    // goes in last and is read through `answers.back()`.
    for (const Case& c : cases) calls.push_back({c.create, c.body});
    calls.push_back({"plugin:window|get_all_windows"});
    callInTurn(app, calls, [&app, &cases, heard](const std::vector<Answer>& answers) {
      for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].body.dump());
        // A successful answer need not be a string, and `get<std::string>` below throws on any
        // other type, so the lambda has to stop here.
        ASSERT_FALSE(answers[i].ok);
        const std::string& expected = cases[i].error;
        const std::string text = answers[i].value.get<std::string>();
        if (expected.ends_with("...")) {
          // Drops the three dots and compares the rest as a prefix. The text after it, such as the
          // full list of known fields, may change without breaking the case.
          EXPECT_TRUE(text.starts_with(expected.substr(0, expected.size() - 3))) << text;
        } else {
          EXPECT_EQ(text, expected);
        }
      }
      EXPECT_EQ(answers.back().value.dump(), R"(["main"])");
      // Stronger than the listing above: a destroyed window would leave the list but keep its
      // record, so one record means that no second window was made even briefly.
      EXPECT_EQ(app.platform.windowRecords().size(), 1u);
      EXPECT_EQ(*heard, std::vector<std::string>{});
    });
  });
}

// A created window counts like the configured one: the process goes on while either is open.
TEST(WindowCreation, TheProcessEndsWithTheLastWindowWhicheverItIs) {
  BridgeApp app;
  app.adjustContext = grantCreation;
  // Lives outside `run` so that it can be read once the loop has ended.
  bool wentOn = false;
  app.run([&] {
    callInTurn(app, {{"plugin:window|create", {{"options", {{"label", "second"}}}}}},
               [&](const std::vector<Answer>& answers) {
                 ASSERT_TRUE(answers[0].ok) << answers[0].value;
                 // Closing the configured window first is the interesting order, because the
                 // remaining window was made by a command.
                 EXPECT_TRUE(app.platform.requestClose("main"));
                 // An exit order would end the loop before this step.
                 app.platform.eventLoop().step([&] {
                   // Reached only if the loop is still turning after `main` was asked to close.
                   // Closing `second` here then removes the last window and lets `run` return.
                   wentOn = true;
                   EXPECT_TRUE(app.platform.requestClose("second"));
                 });
               });
  });
  // Needed because a step that was dropped would take its own expectation with it, and the test
  // would pass without having checked anything.
  EXPECT_TRUE(wentOn);
  EXPECT_EQ(app.exitCode, 0);
}

}  // namespace
}  // namespace tesvine::commands
