// The event group and the host's emissions, through the call endpoint and the delivery
// scripts the host evaluates in the page.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "commands/event/builtin_events.h"
#include "commands/event/emit.h"
#include "commands/event/host_listeners.h"
#include "unit/commands/group_calls.h"

namespace tesvine::commands::event {
namespace {

using group_calls::Answer;
using group_calls::BridgeApp;
using group_calls::callNow;

// The prefix names both the argument and the command, so this full text fits only a `listen` call
// whose `event` breaks the name rule.
const std::string kInvalidName =
    "invalid args `event` for command `listen`: Event name must include only alphanumeric "
    "characters, `-`, `/`, `:` and `_`.";

// An empty label is left out of the object, so `targetJson("Any")` gives only a kind, while
// `targetJson("Window", "main")` gives kind and label.
nlohmann::json targetJson(std::string kind, std::string label = {}) {
  nlohmann::json target = {{"kind", kind}};
  if (!label.empty()) target["label"] = label;
  return target;
}

// Registers through the same call endpoint a page uses. The identifier returned is the one that
// `unlisten` takes as `eventId` and that delivery scripts list; `handler` is a separate number
// supplied by the caller.
std::uint32_t listen(BridgeApp& app, const std::string& event, const nlohmann::json& target,
                     std::uint32_t handler = 7) {
  Answer answer = callNow(app, "plugin:event|listen",
                          {{"event", event}, {"target", target}, {"handler", handler}});
  EXPECT_TRUE(answer.ok) << answer.value;
  return answer.value.get<std::uint32_t>();
}

// One parsed delivery script. The payload stays as the JSON text found in the script, so tests
// either compare it literally or parse it when key order should not matter.
struct Delivery {
  std::string event;
  std::string payload;
  std::vector<std::uint32_t> ids;
};

// The deliveries among the scripts evaluated in a web view from `from` on.
std::vector<Delivery> deliveries(BridgeApp& app, std::size_t from = 0,
                                 const std::string& webview = "main") {
  // Captures name, payload and identifier list: `deliver({ event: 'ping', payload: null }, [3,4])`
  // gives `ping`, `null` and `3,4`. The payload match is greedy and is bounded by the closing ` },
  // [ids])`, so a payload may contain braces of its own, as `{"n":1}` does.
  static const std::regex kDelivery(
      R"(deliver\(\{ event: '([^']*)', payload: (.*) \}, \[([0-9,]*)\]\))");
  std::vector<Delivery> found;
  const auto& scripts = app.evaluated(webview);
  // Callers pass the script count taken before the action under test, so earlier deliveries are
  // not counted again.
  for (std::size_t i = from; i < scripts.size(); ++i) {
    std::smatch match;
    // Other scripts share this list, such as the one each `listen` evaluates, and are passed over.
    if (!std::regex_search(scripts[i], match, kDelivery)) continue;
    Delivery delivery{match[1], match[2], {}};
    std::string ids = match[3];
    // Splits the list at commas. For `3,14` the first pass reads 3 and moves to index 2; the
    // second finds no comma, uses the length 4 as the end, reads 14 and leaves the loop. An empty
    // list adds nothing.
    for (std::size_t at = 0; at < ids.size();) {
      std::size_t comma = ids.find(',', at);
      if (comma == std::string::npos) comma = ids.size();
      delivery.ids.push_back(static_cast<std::uint32_t>(std::stoul(ids.substr(at, comma - at))));
      at = comma + 1;
    }
    found.push_back(std::move(delivery));
  }
  return found;
}

// Lets tests compare which listeners were reached without depending on their order in the script.
// Repeated identifiers collapse, so a duplicate would not show here.
std::set<std::uint32_t> idSet(const Delivery& delivery) {
  return {delivery.ids.begin(), delivery.ids.end()};
}

// Runs the same names through `listen` and `emit`, since each command must apply the rule to its
// own argument, then checks arguments that fail for other reasons.
TEST(EventGroup, EventNamesFollowTheRuleOnEveryCommand) {
  BridgeApp app;
  app.run([&] {
    // The empty name is valid because the rule limits which characters may appear, not how many.
    // Letters outside ASCII pass; a space, a dot and a quote do not.
    const struct {
      std::string name;
      bool valid;
    } cases[] = {{"", true},       {"a-b/c:d_e", true},   {"名前", true},
                 {"ímpar9", true}, {"with space", false}, {"dot.ted", false},
                 {"quote'", false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      Answer answer = callNow(app, "plugin:event|listen",
                              {{"event", c.name}, {"target", targetJson("Any")}, {"handler", 1}});
      EXPECT_EQ(answer.ok, c.valid);
      if (!c.valid) {
        EXPECT_EQ(answer.value, kInvalidName);
      }
      Answer emitted = callNow(app, "plugin:event|emit", {{"event", c.name}});
      EXPECT_EQ(emitted.ok, c.valid);
    }
    // A number fails on its type, before the character rule matters, and the message names `emit`
    // rather than `listen`.
    Answer number = callNow(app, "plugin:event|emit", {{"event", 5}});
    EXPECT_EQ(number.value,
              "invalid args `event` for command `emit`: invalid type: integer `5`, expected a "
              "string");
    // The event name is valid here, so the failure must come from the unknown target kind. Only
    // the start of the message is pinned down.
    Answer badTarget =
        callNow(app, "plugin:event|emit_to", {{"event", "x"}, {"target", targetJson("Everyone")}});
    EXPECT_FALSE(badTarget.ok);
    EXPECT_NE(
        badTarget.value.get<std::string>().find("invalid args `target` for command `emit_to`"),
        std::string::npos);
  });
}

TEST(EventGroup, ListenRegistersInThePageAndAnswersAFreshIdentifier) {
  BridgeApp app;
  app.run([&] {
    const std::size_t before = app.evaluated().size();
    const std::uint32_t first = listen(app, "ping", targetJson("Any"), 31);
    const std::uint32_t second = listen(app, "ping", targetJson("Any"), 32);
    EXPECT_NE(first, second);
    // Each `listen` evaluates exactly one script, so index `before` holds the first registration,
    // the one carrying handler 31.
    ASSERT_EQ(app.evaluated().size(), before + 2);
    EXPECT_NE(app.evaluated()[before].find("handlerId: 31"), std::string::npos);

    Answer emitted = callNow(app, "plugin:event|emit", {{"event", "ping"}});
    EXPECT_TRUE(emitted.ok);
    EXPECT_EQ(emitted.value, nullptr);
    // Starting at `before` takes in the two registration scripts as well, but they do not match
    // the delivery pattern. Both listeners are served by a single script listing both identifiers.
    auto delivered = deliveries(app, before);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].payload, "null");  // no payload: null
    EXPECT_EQ(idSet(delivered[0]), (std::set<std::uint32_t>{first, second}));
  });
}

TEST(EventGroup, AnEmissionNobodyListensToEvaluatesNothing) {
  BridgeApp app;
  app.run([&] {
    // The page does have a listener, only under another name, so the silence checked below comes
    // from the event name and not from an empty registry.
    listen(app, "heard", targetJson("Any"));
    const std::size_t before = app.evaluated().size();
    EXPECT_TRUE(callNow(app, "plugin:event|emit", {{"event", "unheard"}, {"payload", 1}}).ok);
    EXPECT_TRUE(callNow(app, "plugin:event|emit_to",
                        {{"event", "unheard"}, {"target", targetJson("Window", "main")}})
                    .ok);
    EXPECT_EQ(app.evaluated().size(), before);
  });
}

TEST(EventGroup, UnlistenStopsDeliveryAndIgnoresUnknownIdentifiers) {
  BridgeApp app;
  app.run([&] {
    const std::uint32_t id = listen(app, "ping", targetJson("Any"));
    // Removing an identifier that is not registered still answers ok with null, so a page may
    // unlisten twice without an error.
    Answer unknown =
        callNow(app, "plugin:event|unlisten", {{"event", "ping"}, {"eventId", 999999}});
    EXPECT_TRUE(unknown.ok);
    EXPECT_EQ(unknown.value, nullptr);
    Answer removed = callNow(app, "plugin:event|unlisten", {{"event", "ping"}, {"eventId", id}});
    EXPECT_TRUE(removed.ok);
    // Counted after the removal, so a script evaluated by `unlisten` itself would not be taken for
    // a delivery.
    const std::size_t before = app.evaluated().size();
    callNow(app, "plugin:event|emit", {{"event", "ping"}});
    EXPECT_EQ(app.evaluated().size(), before);  // the name's set went with its last entry
    // Removing the last listener must also drop the web view's own entry, not leave an empty one
    // behind.
    EXPECT_TRUE(app.core->eventListeners().lock()->byWebview.empty());
  });
}

// The target-match rule end to end: each emit_to target against a listener of every kind.
TEST(EventGroup, EmitToReachesTheListenersItsTargetMatches) {
  BridgeApp app;
  app.run([&] {
    // The order matters: position i here is character i of each `reached` string below.
    const std::vector<nlohmann::json> kinds = {targetJson("Any"),
                                               targetJson("App"),
                                               targetJson("AnyLabel", "main"),
                                               targetJson("Window", "main"),
                                               targetJson("Webview", "main"),
                                               targetJson("WebviewWindow", "main")};
    std::vector<std::uint32_t> ids;
    for (const auto& kind : kinds) ids.push_back(listen(app, "t", kind));
    // An `Any` listener hears every target in the table, and an `Any` target reaches every
    // listener. For the `Window` target on `main`, `x.xx..` means the `Any`, `AnyLabel` and
    // `Window` listeners, but not `WebviewWindow`. The `other` row shows that labels must match
    // too.
    const struct {
      nlohmann::json target;
      std::string reached;  // per listener above
    } rows[] = {
        {targetJson("Any"), "xxxxxx"},
        {targetJson("App"), "xx...."},
        {targetJson("AnyLabel", "main"), "x.xxxx"},
        {targetJson("Window", "main"), "x.xx.."},
        {targetJson("Webview", "main"), "x.x.x."},
        {targetJson("WebviewWindow", "main"), "x.x..x"},
        {targetJson("Window", "other"), "x....."},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(row.target.dump());
      const std::size_t before = app.evaluated().size();
      ASSERT_TRUE(callNow(app, "plugin:event|emit_to",
                          {{"event", "t"}, {"target", row.target}, {"payload", {{"n", 1}}}})
                      .ok);
      auto delivered = deliveries(app, before);
      // Asserted rather than expected because `delivered[0]` is read next. A failure returns from
      // the lambda, so the remaining rows are not run.
      ASSERT_EQ(delivered.size(), 1u);
      EXPECT_EQ(delivered[0].payload, R"({"n":1})");
      std::set<std::uint32_t> expected;
      for (std::size_t i = 0; i < ids.size(); ++i) {
        if (row.reached[i] == 'x') expected.insert(ids[i]);
      }
      EXPECT_EQ(idSet(delivered[0]), expected);
    }
  });
}

TEST(EventGroup, HostListenersHearEmissionsAfterThePages) {
  BridgeApp app;
  app.run([&] {
    std::vector<std::string> heard;
    auto& listeners = app.core->attachments().get<HostListeners>();
    // The host listener is scoped to the window `main`, so of the three emissions below the one
    // aimed at the web view `main` passes it by. That leaves payloads 1 and 3, received as JSON
    // text.
    listeners.listen(
        EventName::forEmission("note").value(), EventTarget::window("main"),
        [&](const EventName&, const std::string& payload) { heard.push_back(payload); });
    EXPECT_TRUE(emitToWindow(*app.core, "main", "note", 1));
    EXPECT_TRUE(emitToTarget(*app.core, EventTarget::webview("main"), "note", 2));
    EXPECT_TRUE(emitToAll(*app.core, "note", 3));
    EXPECT_EQ(heard, (std::vector<std::string>{"1", "3"}));
    // Emitting from the host reports a bad name through the returned status, with wording that
    // differs from the command's and ends in the rejected name.
    Status bad = emitToAll(*app.core, "bad name", nullptr);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(),
              "only alphanumeric, '-', '/', ':', '_' permitted for event names: bad name");
  });
}

TEST(BuiltinEvents, WindowHappeningsGoToTheWindowNotToLabelWideListeners) {
  BridgeApp app;
  app.run([&] {
    const std::string resize = builtinEventName(builtin::kResize);
    const std::uint32_t window = listen(app, resize, targetJson("Window", "main"));
    const std::uint32_t pair = listen(app, resize, targetJson("WebviewWindow", "main"));
    const std::uint32_t any = listen(app, resize, targetJson("Any"));
    // Its identifier is not kept because it must be missing from the delivery. This differs from
    // an `emit_to` aimed at the window, which reaches `AnyLabel` and leaves out `WebviewWindow`.
    listen(app, resize, targetJson("AnyLabel", "main"));
    const std::size_t before = app.evaluated().size();
    app.platform.window("main")->events.resized({1024, 700});
    auto delivered = deliveries(app, before);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].event, "tesvine://resize");
    EXPECT_EQ(nlohmann::json::parse(delivered[0].payload),
              (nlohmann::json{{"width", 1024}, {"height", 700}}));
    EXPECT_EQ(idSet(delivered[0]), (std::set<std::uint32_t>{window, pair, any}));
  });
}

TEST(BuiltinEvents, PayloadsOfTheWindowHappenings) {
  BridgeApp app;
  app.run([&] {
    const char* suffixes[] = {"move", "focus", "blur", "scale-change", "theme-changed"};
    for (const char* suffix : suffixes) listen(app, builtinEventName(suffix), targetJson("Any"));
    const std::size_t before = app.evaluated().size();
    // The callbacks are invoked directly, in place of a real window reporting changes. Five calls
    // must give five deliveries in the same order, which is what the indexes below rely on.
    auto& events = app.platform.window("main")->events;
    events.moved({-5, 40});
    events.focusChanged(true);
    // One callback yields two events: true is delivered as focus and false as blur.
    events.focusChanged(false);
    events.scaleChanged(2.0, {1600, 1200});
    events.themeChanged(platform::Theme::Dark);
    auto delivered = deliveries(app, before);
    ASSERT_EQ(delivered.size(), 5u);
    EXPECT_EQ(nlohmann::json::parse(delivered[0].payload), (nlohmann::json{{"x", -5}, {"y", 40}}));
    EXPECT_EQ(delivered[1].event, "tesvine://focus");
    EXPECT_EQ(delivered[2].event, "tesvine://blur");
    EXPECT_EQ(delivered[2].payload, "null");
    EXPECT_EQ(
        nlohmann::json::parse(delivered[3].payload),
        (nlohmann::json{{"scaleFactor", 2.0}, {"size", {{"width", 1600}, {"height", 1200}}}}));
    // The quotes belong to the expected text, since the payload is a JSON string.
    EXPECT_EQ(delivered[4].payload, R"("dark")");
  });
}

TEST(BuiltinEvents, ADropAllowsItsPathsAndReachesEverythingLabelledLikeTheWindow) {
  BridgeApp app;
  app.run([&] {
    const std::string drop = builtinEventName(builtin::kDragDrop);
    const std::uint32_t labelWide = listen(app, drop, targetJson("AnyLabel", "main"));
    const std::uint32_t window = listen(app, drop, targetJson("Window", "main"));
    listen(app, drop, targetJson("Window", "other"));
    const std::size_t before = app.evaluated().size();
    platform::DragEvent event;
    event.kind = platform::DragEvent::Kind::Drop;
    event.paths = {"/tmp/a file.txt"};
    event.x = 10.5;
    event.y = 20;
    app.platform.drag("main", event);
    // The drop has to extend the allowed paths as well as emit, so that the page may use the file
    // it is told about.
    EXPECT_TRUE(app.core->sharedState().scope.lock()->allowedPaths.contains("/tmp/a file.txt"));
    auto delivered = deliveries(app, before);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(
        nlohmann::json::parse(delivered[0].payload),
        (nlohmann::json{{"paths", {"/tmp/a file.txt"}}, {"position", {{"x", 10.5}, {"y", 20}}}}));
    // Unlike a resize, a drop does reach the `AnyLabel` listener. The listener for the window
    // `other` stays out.
    EXPECT_EQ(idSet(delivered[0]), (std::set<std::uint32_t>{labelWide, window}));
  });
}

TEST(CloseRequest, OnlyListenersScopedToTheWindowKeepItOpen) {
  const struct {
    nlohmann::json target;
    bool keepsOpen;
  } rows[] = {
      {targetJson("Window", "main"), true},
      {targetJson("WebviewWindow", "main"), true},
      {targetJson("Any"), false},
      {targetJson("AnyLabel", "main"), false},
      {targetJson("Window", "other"), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.target.dump());
    // A fresh app for each row keeps one row's listener from holding the window in the next.
    BridgeApp app;
    app.run([&] {
      const std::uint32_t id = listen(app, "tesvine://close-requested", row.target);
      const std::size_t before = app.evaluated().size();
      // `requestClose` gives true when the close goes ahead and false when a listener keeps the
      // window open.
      EXPECT_EQ(app.platform.requestClose("main"), !row.keepsOpen);
      auto delivered = deliveries(app, before);
      ASSERT_EQ(delivered.size(), 1u);  // emitted either way
      EXPECT_EQ(delivered[0].event, "tesvine://close-requested");
      if (row.keepsOpen) {
        // With its only scoped listener removed, the same window must close on the next request.
        callNow(app, "plugin:event|unlisten",
                {{"event", "tesvine://close-requested"}, {"eventId", id}});
        EXPECT_TRUE(app.platform.requestClose("main"));
      }
    });
    EXPECT_EQ(app.exitCode, 0);
  }
}

TEST(CloseRequest, ListenersOfAReplacedOrLostDocumentNoLongerHoldTheWindow) {
  for (const char* how : {"navigation", "reload", "process ended"}) {
    SCOPED_TRACE(how);
    BridgeApp app;
    app.run([&] {
      listen(app, "tesvine://close-requested", targetJson("Window", "main"));
      // A second event name makes the empty registry below prove that the whole web view was
      // cleared, not just the close listener.
      listen(app, "ping", targetJson("Any"));
      if (std::string(how) == "reload") {
        app.platform.reload("main");
      } else if (std::string(how) == "process ended") {
        app.platform.loseDocument("main");
      } else {
        ASSERT_TRUE(app.platform.navigate("main", "https://app.tesvine.com/next"));
      }
      EXPECT_TRUE(app.core->eventListeners().lock()->byWebview.empty());
      // The listener registered above would have refused this close had it outlived its document.
      EXPECT_TRUE(app.platform.requestClose("main"));
    });
  }
}

}  // namespace
}  // namespace tesvine::commands::event
