// The order of members in what pages receive: every answer shape and built-in event payload
// with its members in the order the page contract writes them, and a page's own payload
// passed on in the page's order. Pages see the order (Object.keys, JSON.stringify), so these
// compare the text the host sends, never a parsed value.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "commands/event/builtin_events.h"
#include "unit/commands/group_calls.h"

namespace tesvine::commands {
namespace {

using group_calls::Answer;
using group_calls::BridgeApp;
using group_calls::callNow;
using OrderedJson = nlohmann::ordered_json;

// The members of a value in the order of its text, without the values of its scalars:
// {"width": 2, "height": 1} is "{width,height}", [{"a": 1}] is "[{a}]".
std::string shapeOf(const OrderedJson& value) {
  std::string shape;
  if (value.is_object()) {
    shape += "{";
    bool first = true;
    for (const auto& [name, member] : value.items()) {
      if (!first) shape += ",";
      first = false;
      shape += name + shapeOf(member);
    }
    shape += "}";
  } else if (value.is_array()) {
    shape += "[";
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i > 0) shape += ",";
      shape += shapeOf(value[i]);
    }
    shape += "]";
  }
  return shape;
}

std::string shapeOfText(const std::string& text) {
  return shapeOf(OrderedJson::parse(text));
}

const std::string kPixelPosition = "{x,y}";
const std::string kPixelSize = "{width,height}";
const std::string kScreenInfo = "{name,size" + kPixelSize + ",position" + kPixelPosition +
                                ",workArea{position" + kPixelPosition + ",size" + kPixelSize +
                                "},scaleFactor}";

struct ShapeRow {
  std::string command;
  nlohmann::json body;
  std::string shape;
};

TEST(MemberOrder, AnswerShapesKeepTheOrderTheyAreWrittenIn) {
  BridgeApp app;
  // Outlives the body: the answers are checked once the last one has come.
  std::vector<ShapeRow> rows;
  app.run([&] {
    Answer image = callNow(app, "plugin:image|new",
                           {{"rgba", {1, 2, 3, 4, 5, 6, 7, 8}}, {"width", 2}, {"height", 1}});
    ASSERT_TRUE(image.ok) << image.text;
    const nlohmann::json none = nlohmann::json::object();
    rows = {
        {"plugin:image|size", {{"rid", image.value}}, kPixelSize},
        {"plugin:window|inner_position", none, kPixelPosition},
        {"plugin:window|outer_position", none, kPixelPosition},
        {"plugin:window|inner_size", none, kPixelSize},
        {"plugin:window|outer_size", none, kPixelSize},
        {"plugin:window|cursor_position", none, kPixelPosition},
        {"plugin:window|current_monitor", none, kScreenInfo},
        {"plugin:window|primary_monitor", none, kScreenInfo},
        {"plugin:window|monitor_from_point", {{"x", 10}, {"y", 10}}, kScreenInfo},
        {"plugin:window|available_monitors", none, "[" + kScreenInfo + "]"},
        {"plugin:webview|get_all_webviews", none, "[{window_label,label}]"},
        {"plugin:webview|webview_position", none, kPixelPosition},
        {"plugin:webview|webview_size", none, kPixelSize},
    };
    std::vector<group_calls::Call> calls;
    for (const ShapeRow& row : rows) calls.push_back({row.command, row.body});
    group_calls::callInTurn(app, calls, [&rows](const std::vector<Answer>& answers) {
      ASSERT_EQ(answers.size(), rows.size());
      for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(rows[i].command);
        ASSERT_TRUE(answers[i].ok) << answers[i].text;
        EXPECT_EQ(shapeOfText(answers[i].text), rows[i].shape) << answers[i].text;
      }
    });
  });
}

// The payload texts of the deliveries evaluated in the main web view from `from` on.
std::vector<std::string> deliveredPayloads(BridgeApp& app, std::size_t from) {
  static const std::regex kDelivery(
      R"(deliver\(\{ event: '[^']*', payload: (.*) \}, \[[0-9,]*\]\))");
  std::vector<std::string> payloads;
  const auto& scripts = app.evaluated();
  for (std::size_t i = from; i < scripts.size(); ++i) {
    std::smatch match;
    if (std::regex_search(scripts[i], match, kDelivery)) payloads.push_back(match[1]);
  }
  return payloads;
}

void listenToAll(BridgeApp& app, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    Answer answer = callNow(app, "plugin:event|listen",
                            {{"event", name}, {"target", {{"kind", "Any"}}}, {"handler", 3}});
    ASSERT_TRUE(answer.ok) << answer.text;
  }
}

TEST(MemberOrder, BuiltinEventPayloadsKeepTheOrderTheyAreWrittenIn) {
  BridgeApp app;
  app.run([&] {
    using namespace event;
    listenToAll(app,
                {builtinEventName(builtin::kResize), builtinEventName(builtin::kMove),
                 builtinEventName(builtin::kScaleChange), builtinEventName(builtin::kDragEnter),
                 builtinEventName(builtin::kDragOver), builtinEventName(builtin::kDragDrop),
                 builtinEventName(builtin::kWindowCreated)});
    const std::size_t before = app.evaluated().size();
    auto& events = app.platform.window("main")->events;
    events.resized({1024, 700});
    events.moved({-5, 40});
    events.scaleChanged(1.5, {1536, 1050});
    platform::DragEvent drag;
    drag.paths = {"/tmp/dropped"};
    drag.x = 3;
    drag.y = 4;
    for (auto kind : {platform::DragEvent::Kind::Enter, platform::DragEvent::Kind::Over,
                      platform::DragEvent::Kind::Drop}) {
      drag.kind = kind;
      app.platform.drag("main", drag);
    }
    ASSERT_TRUE(emitWindowCreated(*app.core, "main"));

    const std::vector<std::string> expected = {
        kPixelSize,                                  // resize
        kPixelPosition,                              // move
        "{scaleFactor,size" + kPixelSize + "}",      // scale-change
        "{paths[],position" + kPixelPosition + "}",  // drag-enter
        "{position" + kPixelPosition + "}",          // drag-over
        "{paths[],position" + kPixelPosition + "}",  // drag-drop
        "{label}",                                   // window-created
    };
    std::vector<std::string> shapes;
    for (const std::string& payload : deliveredPayloads(app, before)) {
      shapes.push_back(shapeOfText(payload));
    }
    EXPECT_EQ(shapes, expected);
  });
}

// A payload whose members are neither in the order of their names nor in its reverse, at
// every depth, also inside arrays.
const std::string kPagePayload =
    R"({"n":1,"s":"text","a":[{"z":1,"b":{"y":2,"c":3}}],"big":{"q":null,"p":[1,2],"r":{}},)"
    R"("f":1.5,"e":true})";

TEST(MemberOrder, APagesPayloadReachesListenersInThePagesOrder) {
  BridgeApp app;
  app.run([&] {
    listenToAll(app, {"note"});
    const std::string expected = shapeOfText(kPagePayload);
    const struct Way {
      std::string name;
      std::string command;
      std::string body;
    } ways[] = {
        {"emit", "plugin:event|emit", R"({"event":"note","payload":)" + kPagePayload + "}"},
        {"emit with the payload first", "plugin:event|emit",
         R"({ "payload" : )" + kPagePayload + R"( , "event" : "note" })"},
        {"emit_to", "plugin:event|emit_to",
         R"({"target":{"kind":"Window","label":"main"},"payload":)" + kPagePayload +
             R"(,"event":"note"})"},
    };
    for (const Way& way : ways) {
      SCOPED_TRACE(way.name);
      const std::size_t before = app.evaluated().size();
      auto answer = app.call(app.callRequest(way.command, way.body));
      ASSERT_EQ(answer->answers, 1);
      auto payloads = deliveredPayloads(app, before);
      ASSERT_EQ(payloads.size(), 1u);
      EXPECT_EQ(shapeOfText(payloads[0]), expected) << payloads[0];
      EXPECT_EQ(nlohmann::json::parse(payloads[0]), nlohmann::json::parse(kPagePayload));
    }

    // The same call posted as a message, whose payload is a member of the message's text.
    const std::size_t before = app.evaluated().size();
    const std::string posted = R"({"cmd":"plugin:event|emit","callback":21,"error":22,)"
                               R"("payload":{"event":"note","payload":)" +
                               kPagePayload +
                               R"(},"options":{"customProtocolIpcBlocked":true},)"
                               R"("__TESVINE_INVOKE_KEY__":")" +
                               app.core->invokeKey() + R"("})";
    app.platform.postMessage("main", posted, "https://app.tesvine.com/");
    auto payloads = deliveredPayloads(app, before);
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(shapeOfText(payloads[0]), expected) << payloads[0];

    // And posted by the bridge's own world with a reply: key, origin, then the call.
    const std::size_t beforeReply = app.evaluated().size();
    std::vector<std::string> replies;
    app.platform.postMessageWithReply(
        "main",
        app.core->invokeKey() + "\nhttps://app.tesvine.com\n" +
            R"({"cmd":"plugin:event|emit","callback":31,"error":32,"payload":{"payload":)" +
            kPagePayload + R"(,"event":"note"}})",
        [&](std::string reply) { replies.push_back(std::move(reply)); });
    EXPECT_EQ(replies, (std::vector<std::string>{"o31 null"}));
    payloads = deliveredPayloads(app, beforeReply);
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(shapeOfText(payloads[0]), expected) << payloads[0];
  });
}

}  // namespace
}  // namespace tesvine::commands
